#pragma once

#include "meeting/messages/NotesMessage.h"

#include <optional>

namespace corvane
{
/** Watches the local keyboard through the bridge and says what to tell the others, and when. */
class LocalNotes
{
public:
    explicit LocalNotes (const MeetingAudioBridge& bridgeToWatch) : bridge (bridgeToWatch) {}

    /** Once per tick. While the audio thread is writing, the previous state stays. */
    void takeHeldKeys (std::int64_t nowUs);

    /** The next message; nothing when the last one is less than 40 ms old. */
    std::optional<NotesMessage> buildIfDue (std::int64_t nowUs, bool clockReady);

    /** Whether a partner gets the message just built. A change goes out at once; an unchanged keyboard is repeated
        less often to a distant partner, whose link has less room to spare. */
    bool isDueFor (std::int64_t lastNotesSentUs, double rttMs, std::int64_t nowUs) const;

    const HeldVelocities& held() const { return localHeldVelocity; }

private:
    const MeetingAudioBridge& bridge;
    HeldVelocities localHeldVelocity {};
    std::array<std::uint32_t, midiKeyCount> localNoteOnCount {};
    std::int64_t lastLocalChangeUs = 0, lastNotesBuildUs = 0, notesSequence = 0;
};
} // namespace corvane
