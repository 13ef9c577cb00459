#pragma once

#include <juce_core/juce_core.h>

/*  What a meeting accepts from the user before any network traffic: links, server addresses, names and roles.
    All of it is pure and may be called from any thread. Lengths count code points. */

namespace corvane
{
/** Where a meeting is and how to get in. A host's has only the server. */
struct MeetingInvite
{
    juce::String server; ///< base URL without a trailing "/"
    juce::String room;
    juce::String key;
};

/** Reads "corvane://join#room=...&key=...&server=..." or "https://server/#room=...&key=...".
    Writes `invite` only when it returns true. */
bool parseMeetingInvite (const juce::String& text, MeetingInvite& invite);

/** True for exactly "https://host[:port]", and for plain http to 127.0.0.1, localhost or [::1]. */
bool isAllowedServerUrl (const juce::String& url);

/** True when the address names one of those three hosts, whatever its scheme. */
bool isLoopbackServerUrl (const juce::String& url);

/** True for the form of room ids, room keys and participant ids: 32 characters of the URL-safe base64 alphabet. */
bool isMeetingIdentifier (const juce::String& text);

/** Trims, drops control and direction-changing characters and keeps at most 32 characters. May return "". */
juce::String normaliseDisplayName (const juce::String& name);

/** True when `value` is a text of at most 128 characters that cleans to a name; only then is `name` written. */
bool readDisplayName (const juce::var& value, juce::String& name);

/** True for "teacher", "student" and "musician". */
bool isValidRole (const juce::String& role);
} // namespace corvane
