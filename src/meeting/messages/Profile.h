#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane
{
/** How a participant introduces itself. Its flags are the only negotiation there is: each side says what it can read,
    and a sender picks the form of a message by the receiver's profile. */
struct Profile
{
    /** Nothing when the name or the role is unusable. */
    static std::optional<Profile> read (const juce::var& message);

    juce::String displayName;
    juce::String role = "musician";
    juce::String avatar;        ///< an AvatarTable id; empty = none
    juce::String diagnosticTag; ///< ties the logs of one meeting together; empty unless well formed
    bool videoCapable = false;
    bool compactNotes = false, compactNotesV2 = false, compactClock = false;
    bool rhythmReference = false;
};

/** Our own "profile" message. */
juce::var makeProfileMessage (const juce::String& name, const juce::String& role, int avatarIndex,
                              const juce::String& diagnosticTag);
} // namespace corvane
