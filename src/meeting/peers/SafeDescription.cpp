#include "meeting/peers/SafeDescription.h"

#include <algorithm>

namespace corvane
{
namespace
{
bool isSafe (const cricket::ContentInfo& content)
{
    const auto* sctp = content.media_description()->as_sctp();
    return sctp == nullptr || sctp->max_message_size() >= 0;
}
} // namespace

bool isSafeToApply (const cricket::SessionDescription& description)
{
    return std::ranges::all_of (description.contents(), isSafe);
}
} // namespace corvane
