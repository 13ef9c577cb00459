/*
 * Reads a partner's "profile" message and builds our own. A bad name or role rejects the whole
 * message, while a malformed tag is merely left out. Partner and SharedMetronome later go by the
 * flags stored here.
 */
#include "meeting/messages/Profile.h"

#include "core/AvatarTable.h"
#include "core/Json.h"
#include "core/Text.h"
#include "meeting/MeetingInvite.h"
#include "meeting/messages/MessageValues.h"

namespace corvane
{
namespace
{
constexpr int diagnosticTagDigits = 32;
}

std::optional<Profile> Profile::read (const juce::var& message)
{
    Profile profile;
    profile.role = message["role"].toString();

    if (! readDisplayName (message["name"], profile.displayName) || ! isValidRole (profile.role))
        return {};

    if (const auto tag = message["diagnosticTag"].toString(); isLowerCaseHex (tag, diagnosticTagDigits))
        profile.diagnosticTag = tag;

    // The table is consulted so that the id kept is one of its own entries and not the text the
    // partner sent.
    profile.avatar = AvatarTable[(std::size_t) avatarIndex (message["avatar"].toString().toStdString())].id;
    profile.videoCapable = readFlag (message["video"]);
    profile.compactNotes = readFlag (message["compactNotes"]);
    // The second version counts only on top of the first: with compactNotes false and
    // compactNotesV2 true, both end up false.
    profile.compactNotesV2 = profile.compactNotes && readFlag (message["compactNotesV2"]);
    profile.compactClock = readFlag (message["compactClock"]);
    profile.rhythmReference = readFlag (message["rhythmReferenceV1"]);
    return profile;
}

// The index must lie within AvatarTable, as it is used unchecked. A flag set to true invites
// partners to send us that form, so it may be set only for what we can read.
juce::var makeProfileMessage (const juce::String& name, const juce::String& role, int avatarIndex,
                              const juce::String& diagnosticTag)
{
    return makeJsonObject ({ { "type", "profile" },
                             { "name", name },
                             { "role", role },
                             { "video", true },
                             { "avatar", AvatarTable[(std::size_t) avatarIndex].id },
                             { "compactNotes", true },
                             { "compactNotesV2", true },
                             { "compactClock", true },
                             { "separateMidiV1", false },
                             { "rhythmReferenceV1", true },
                             { "separateVideoV1", false },
                             { "videoFallbackV1", false },
                             { "diagnosticTag", diagnosticTag } });
}
} // namespace corvane
