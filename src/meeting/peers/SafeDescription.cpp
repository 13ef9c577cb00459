#include "meeting/peers/SafeDescription.h"

#include <algorithm>

namespace corvane
{
namespace
{
// All that an RTP header extension holds. libwebrtc crashes when a section is added under a longer id.
constexpr std::size_t maxMidBytes = 16;

bool isSafe (const cricket::ContentInfo& content)
{
    const auto* sctp = content.media_description()->as_sctp();
    return content.mid().size() <= maxMidBytes && (sctp == nullptr || sctp->max_message_size() >= 0);
}
} // namespace

bool isSafeToApply (const cricket::SessionDescription& description)
{
    return std::ranges::all_of (description.contents(), isSafe);
}
} // namespace corvane
