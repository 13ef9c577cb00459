/*
 * Checks and cleans what people and links bring into a meeting: invitations, server addresses,
 * identifiers, names and roles. parseMeetingInvite splits a link at "#", decodes its parameters
 * into a local invite and runs the address and identifier checks on it before the caller's invite
 * is written. Both address checks rest on splitServerUrl, so they read a URL in the same way.
 * Nothing is shared between calls except constants.
 */
#include "meeting/MeetingInvite.h"

#include "core/Text.h"

#include <map>
#include <optional>

namespace corvane
{
namespace
{
constexpr int maxLinkLength = 4096;
constexpr int identifierLength = 32;
constexpr int maxNameLength = 32;
// Applied to the raw text before cleaning, so a name may arrive longer than the 32 characters that
// are kept.
constexpr int maxRawNameLength = 128;
constexpr int maxPort = 65535;

// Serves the identifiers, and together with the dot also the ASCII part of host names.
constexpr auto identifierAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

// The port is missing on purpose: splitServerUrl checks it and then drops it, as the callers judge
// only scheme and host.
struct ServerAddress
{
    juce::String scheme; ///< in lower case
    juce::String host;   ///< an IPv6 literal keeps its brackets
};

bool isPort (const juce::String& text)
{
    // Five digits at most keep the number within an int. "0" and "70000" fail the range, while
    // "00080" passes as 80.
    return text.length() <= 5 && text.containsOnly ("0123456789") && text.getIntValue() >= 1
           && text.getIntValue() <= maxPort;
}

bool isHost (const juce::String& text)
{
    // A bracketed host must contain a colon, so "[abc]" is refused. Only the set of characters is
    // tested.
    if (text.startsWithChar ('[') && text.endsWithChar (']'))
        return text.containsChar (':')
               && text.substring (1, text.length() - 1).containsOnly ("0123456789abcdefABCDEF:.");

    // Beyond ASCII lie the letters of international names, but first another run of control characters.
    constexpr juce::juce_wchar lastControl = 0xa0;

    // Up to 0xa0 only the alphabet and the dot pass, which shuts out "/", "@", "?" and spaces.
    // "example.com/a" therefore fails at the slash, and no path or user name gets through.
    for (auto next = text.getCharPointer(); ! next.isEmpty();)
        if (const auto c = next.getAndAdvance();
            c <= lastControl && c != '.' && juce::CharPointer_ASCII (identifierAlphabet).indexOf (c) < 0)
            return false;

    return text.isNotEmpty();
}

/** Addresses come from links, so nothing but scheme://host[:port] passes: then the HTTP client cannot read one
    differently from us. */
std::optional<ServerAddress> splitServerUrl (const juce::String& url)
{
    // Without "://" the whole text becomes the scheme and the host stays empty, which isHost
    // refuses.
    ServerAddress address { url.upToFirstOccurrenceOf ("://", false, false).toLowerCase(),
                            url.fromFirstOccurrenceOf ("://", false, false) };

    // A colon starts a port only after the closing bracket. In "[::1]" the last colon is at 2 and
    // the bracket at 4, so there is no port; in "[::1]:8080" the colon at 5 starts one. With
    // neither, both are -1 and the test fails.
    if (const auto colon = address.host.lastIndexOfChar (':'); colon > address.host.lastIndexOfChar (']'))
    {
        if (! isPort (address.host.substring (colon + 1)))
            return std::nullopt;

        address.host = address.host.substring (0, colon);
    }

    return isHost (address.host) ? std::optional (address) : std::nullopt;
}

/** Nothing when the escapes do not spell a text. */
std::optional<juce::String> unescape (const juce::String& value)
{
    // Plus signs become spaces before the escapes are decoded, so that an escaped plus, "%2B",
    // stays a plus.
    const auto escaped = value.replaceCharacter ('+', ' ').toStdString();
    // Gives -1 beyond the end too, so a cut-off escape such as "%4" is kept as it stands.
    const auto hexDigitAt = [&] (std::size_t i)
    { return i < escaped.size() ? juce::CharacterFunctions::getHexDigitValue (juce::uint8 (escaped[i])) : -1; };

    // Bytes are gathered first and decoded together, because one letter can take several escapes:
    // "%D0%9C" is the single letter "М".
    std::string bytes;

    for (std::size_t i = 0; i < escaped.size(); ++i)
    {
        const auto isEscape = escaped[i] == '%' && hexDigitAt (i + 1) >= 0 && hexDigitAt (i + 2) >= 0;
        bytes += isEscape ? char (hexDigitAt (i + 1) * 16 + hexDigitAt (i + 2)) : escaped[i];
        i += isEscape ? 2 : 0;
    }

    return decodeUtf8 (bytes);
}

bool isShownInNames (juce::juce_wchar c)
{
    const auto isControl = c < 32 || c == 127;
    // These are the Unicode embedding, override and isolate marks, which could reorder the text
    // shown around a name.
    const auto changesDirection = (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    return ! isControl && ! changesDirection;
}
} // namespace

bool parseMeetingInvite (const juce::String& text, MeetingInvite& invite)
{
    const auto link = text.trim();

    if (link.length() > maxLinkLength || ! link.containsChar ('#'))
        return false;

    const auto base = link.upToFirstOccurrenceOf ("#", false, false);
    MeetingInvite parsed;
    // Maps each allowed parameter to the field it fills. The pointers lead into `parsed`, which
    // must stay in place while the loop runs.
    std::map<juce::String, juce::String*> expected { { "room", &parsed.room }, { "key", &parsed.key } };

    // Only the corvane form takes a server parameter. In a web link the part before "#" is the
    // server, and a "server" parameter is refused as unexpected.
    if (base.equalsIgnoreCase ("corvane://join"))
        expected["server"] = &parsed.server;
    else
        parsed.server = base.trimCharactersAtEnd ("/");

    for (const auto& token : juce::StringArray::fromTokens (link.fromFirstOccurrenceOf ("#", false, false), "&", ""))
    {
        // Taken out of the map, so that a repeated name is as unexpected as an unknown one.
        const auto parameter = expected.extract (token.upToFirstOccurrenceOf ("=", false, false));
        const auto value = unescape (token.fromFirstOccurrenceOf ("=", false, false));

        if (! parameter || ! value)
            return false;

        *parameter.mapped() = *value;
    }

    // Also catches missing parameters: a room or key that was never given is still empty and fails
    // the length check.
    if (! isAllowedServerUrl (parsed.server) || ! isMeetingIdentifier (parsed.room)
        || ! isMeetingIdentifier (parsed.key))
        return false;

    invite = parsed;
    return true;
}

bool isAllowedServerUrl (const juce::String& url)
{
    const auto address = splitServerUrl (url);
    return address && (address->scheme == "https" || (address->scheme == "http" && isLoopbackServerUrl (url)));
}

bool isLoopbackServerUrl (const juce::String& url)
{
    const auto address = splitServerUrl (url);
    // The comparison is exact, so "LOCALHOST" or a longer spelling of ::1 does not count as
    // loopback.
    return address && (address->host == "127.0.0.1" || address->host == "localhost" || address->host == "[::1]");
}

bool isMeetingIdentifier (const juce::String& text)
{
    return text.length() == identifierLength && text.containsOnly (identifierAlphabet);
}

juce::String normaliseDisplayName (const juce::String& name)
{
    const auto trimmed = name.trim();
    juce::String kept;

    // The limit counts kept characters, so dropped ones use up none of the 32.
    for (auto next = trimmed.getCharPointer(); ! next.isEmpty() && kept.length() < maxNameLength;)
        if (const auto c = next.getAndAdvance(); isShownInNames (c))
            kept += c;

    // Trimmed again, since dropping a leading control character or cutting at the limit can leave
    // a space at an end.
    return kept.trim();
}

bool readDisplayName (const juce::var& value, juce::String& name)
{
    // The type is tested first because toString would also turn a number into text.
    if (! value.isString() || value.toString().length() > maxRawNameLength)
        return false;

    const auto cleaned = normaliseDisplayName (value.toString());

    if (cleaned.isEmpty())
        return false;

    name = cleaned;
    return true;
}

bool isValidRole (const juce::String& role)
{
    return role == "teacher" || role == "student" || role == "musician";
}
} // namespace corvane
