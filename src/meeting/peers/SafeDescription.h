#pragma once

#include <pc/session_description.h>

namespace corvane
{
/** False for a participant's session description that libwebrtc parses but cannot cope with. No honest client writes
    one, and applying it could end the program. */
bool isSafeToApply (const cricket::SessionDescription&);

/** False for a further offer that renumbers or withdraws a codec of our present description. libwebrtc's statistics
    end the program when the codec that was last decoded is no longer listed. */
bool keepsPayloadTypes (const cricket::SessionDescription& offer, const cricket::SessionDescription& ours);
} // namespace corvane
