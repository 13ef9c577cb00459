#pragma once

#include <pc/session_description.h>

namespace corvane
{
/** False for a participant's session description that libwebrtc parses but cannot cope with. No honest client writes
    one, and applying it could end the program. */
bool isSafeToApply (const cricket::SessionDescription&);
} // namespace corvane
