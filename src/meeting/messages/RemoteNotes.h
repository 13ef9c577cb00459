#pragma once

#include "meeting/messages/ClockEstimator.h"
#include "meeting/messages/NotesMessage.h"

namespace corvane
{
/** One partner's keyboard as last told. It is only ever shown: the sound comes with the partner's audio. */
struct RemoteNotes
{
    /** Takes a "notes" message, or counts why not. `clock` is the estimate towards the same partner. */
    void receive (const juce::var& message, std::int64_t arrivalUs, ClockEstimator& clock, std::int64_t nowUs);

    /** True when nothing was accepted within the last second. */
    bool isExpired (std::int64_t nowUs) const;

    /** All released once expired, so that a frozen partner leaves no key stuck. */
    HeldVelocities held (std::int64_t nowUs) const;

    /** held(), plus the keys just struck: even the shortest note is seen. */
    HeldVelocities displayed (std::int64_t nowUs) const;

    std::int64_t lastNotesSequence = 0;
    std::int64_t lastNotesArrivalUs = 0; ///< 0 = none yet
    HeldVelocities remoteHeldVelocity {};
    std::array<std::uint32_t, midiKeyCount> remoteAttackCounter {};
    std::array<std::int64_t, midiKeyCount> attackHighlightUntilUs {};
    float remoteLevel = 0.0f;
    bool remoteClockReady = false;
    std::uint64_t notesAccepted = 0, notesRejectedLate = 0, notesInvalid = 0, notesStale = 0;
};
} // namespace corvane
