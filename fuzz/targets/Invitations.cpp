// A link, as pasted or as handed over by a browser.

#include "Input.h"
#include "core/Text.h"
#include "meeting/MeetingInvite.h"

using namespace corvane;
using namespace corvane::fuzz;

// A text that is no invitation is a normal outcome, so only the links that parse are checked
// further.
int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Whatever does not decode becomes the empty text, which still goes through both parsers.
    const auto text = decodeUtf8 (asText (data, size)).value_or (juce::String());

    if (MeetingInvite invite; parseMeetingInvite (text, invite))
    {
        require (isMeetingIdentifier (invite.room) && isMeetingIdentifier (invite.key), "a proper room and key");
        require (invite.server.startsWithIgnoreCase ("https://") || isLoopbackServerUrl (invite.server),
                 "TLS to any other machine");
        // The search starts behind "://", because the scheme's own slashes would otherwise fail
        // every link.
        require (! invite.server.fromFirstOccurrenceOf ("://", false, false).containsAnyOf ("/\\@?#% \t\r\n"),
                 "nothing but a host and a port");
    }

    require (normaliseDisplayName (text).length() <= 32, "a name that fits");
    return 0;
}
