#include "meeting/peers/SafeDescription.h"

#include <algorithm>

namespace corvane
{
namespace
{
// All that an RTP header extension holds. libwebrtc's network thread crashes when a section is added under a longer
// id.
constexpr std::size_t maxMidBytes = 16;

bool isSafe (const cricket::ContentInfo& content)
{
    return content.mid().size() <= maxMidBytes;
}
} // namespace

bool isSafeToApply (const cricket::SessionDescription& description)
{
    return std::ranges::all_of (description.contents(), isSafe);
}
} // namespace corvane
