#include "meeting/messages/LocalNotes.h"

#include "meeting/messages/PartnerLink.h"

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
constexpr std::int64_t minIntervalUs = 40'000, maxIntervalUs = 150'000;
constexpr double messagesPerRoundTrip = 6.0;

// A strike is told in several messages, and a change at full rate for a while, as any one message may be lost.
constexpr std::int64_t attackToldForUs = 150'000, changeToldForUs = 120'000;
} // namespace

void LocalNotes::takeHeldKeys (std::int64_t nowUs)
{
    if (const auto keys = bridge.heldVelocity.tryLoad(); keys && *keys != localHeldVelocity)
    {
        localHeldVelocity = *keys;
        lastLocalChangeUs = nowUs;
    }
}

std::optional<NotesMessage> LocalNotes::buildIfDue (std::int64_t nowUs, bool clockReady)
{
    if (nowUs - lastNotesBuildUs < minIntervalUs)
        return {};

    const double level = bridge.sendLevel;
    lastNotesBuildUs = nowUs;

    NotesMessage message { .sequence = ++notesSequence,
                           .notes = localHeldVelocity,
                           .attacks = {},
                           .sentUs = nowUs,
                           .level = level > 0.0 ? std::min (level, 1.0) : 0.0,
                           .clockReady = clockReady };

    for (std::size_t key = 0; key < midiKeyCount; ++key)
    {
        // The audio thread writes the count first. Read the other way round, a fresh time never has a stale count.
        const std::int64_t struckUs = bridge.noteOnTimeUs[key];
        const std::uint32_t count = bridge.noteOnCount[key];

        if (std::exchange (localNoteOnCount[key], count) != count)
            lastLocalChangeUs = nowUs;

        if (count != 0 && nowUs - struckUs < attackToldForUs)
            message.attacks.push_back ({ (std::uint8_t) key, count });
    }

    return message;
}

bool LocalNotes::isDueFor (std::int64_t lastNotesSentUs, double rttMs, std::int64_t nowUs) const
{
    const auto sinceSentUs = nowUs - lastNotesSentUs;

    if (sinceSentUs < minIntervalUs)
        return false;

    if (! std::isfinite (rttMs))
        return true;

    if (nowUs - lastLocalChangeUs < changeToldForUs && (rttMs < distantRttMs || lastLocalChangeUs > lastNotesSentUs))
        return true;

    return (double) sinceSentUs >= std::min (rttMs * 1000.0 / messagesPerRoundTrip, (double) maxIntervalUs);
}
} // namespace corvane
