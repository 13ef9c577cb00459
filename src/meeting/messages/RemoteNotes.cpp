/*
 * Keeps the newest keyboard state of a partner and works out which keys to show at a given time.
 * receive tests a message for order, validity and age, in that turn, and counts what fails at each
 * step. The stored state then lapses by comparison with the time passed in, without a timer.
 */
#include "meeting/messages/RemoteNotes.h"

#include "meeting/messages/MessageValues.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr std::int64_t expiryUs = 1'000'000, highlightUs = 80'000;
constexpr double minTransitUs = -250'000.0, maxTransitUs = 500'000.0;
constexpr std::uint8_t highlightVelocity = 100;

bool isTimely (std::int64_t sentUs, std::int64_t arrivalUs, ClockEstimator& clock, std::int64_t nowUs)
{
    if (! clock.stableAt (nowUs))
        return true;

    // The offset carries our arrival time over to the partner's clock. With an offset of 2000000,
    // a message sent at 6900000 there and arriving at 5000000 here took 100000 us, which is within
    // the limits.
    const auto transitUs = clock.advance (nowUs) + (double) (arrivalUs - sentUs);
    return transitUs >= minTransitUs - clock.errorBoundUs() && transitUs <= maxTransitUs + clock.errorBoundUs();
}
} // namespace

void RemoteNotes::receive (const juce::var& message, std::int64_t arrivalUs, ClockEstimator& clock, std::int64_t nowUs)
{
    // The live channel keeps no order, so an overtaken message is no fault of its sender's.
    if (std::int64_t sequence = 0; readCount (message["sequence"], sequence) && sequence <= lastNotesSequence)
    {
        ++notesStale;
        return;
    }

    NotesMessage told;

    if (! notesFromVar (message, told))
    {
        ++notesInvalid;
        return;
    }

    // Set before the age check, so that even a late message bars those sent before it.
    lastNotesSequence = told.sequence;

    if (! isTimely (told.sentUs, arrivalUs, clock, nowUs))
    {
        ++notesRejectedLate;
        return;
    }

    ++notesAccepted;
    lastNotesArrivalUs = arrivalUs;
    remoteHeldVelocity = told.notes;
    remoteLevel = (float) told.level;
    remoteClockReady = told.clockReady;

    // Any change of counter is a new strike. The same counter told again does not prolong the
    // highlight.
    for (const auto& [key, counter] : told.attacks)
        if (std::exchange (remoteAttackCounter[key], counter) != counter)
            attackHighlightUntilUs[key] = arrivalUs + highlightUs;
}

bool RemoteNotes::isExpired (std::int64_t nowUs) const
{
    return lastNotesArrivalUs == 0 || nowUs - lastNotesArrivalUs >= expiryUs;
}

HeldVelocities RemoteNotes::held (std::int64_t nowUs) const
{
    return isExpired (nowUs) ? HeldVelocities {} : remoteHeldVelocity;
}

HeldVelocities RemoteNotes::displayed (std::int64_t nowUs) const
{
    // A released key struck less than 80 ms ago shows 100, while one held at 120 keeps 120.
    auto keys = held (nowUs);

    for (std::size_t key = 0; key < midiKeyCount; ++key)
        if (attackHighlightUntilUs[key] > nowUs)
            keys[key] = std::max (keys[key], highlightVelocity);

    return keys;
}
} // namespace corvane
