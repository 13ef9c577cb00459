#include "meeting/peers/SafeDescription.h"

#include <absl/strings/match.h>

#include <algorithm>

namespace corvane
{
namespace
{
// All that an RTP header extension holds. libwebrtc crashes when a section is added under a longer id.
constexpr std::size_t maxMidBytes = 16;

/** libwebrtc turns these kilobits into bits without a check for overflow, and then asserts on the result. */
bool dictatesBitrate (const cricket::Codec& codec)
{
    return codec.params.contains (cricket::kCodecParamMinBitrate)
           || codec.params.contains (cricket::kCodecParamStartBitrate)
           || codec.params.contains (cricket::kCodecParamMaxBitrate);
}

bool isSafe (const cricket::ContentInfo& content)
{
    const auto& media = *content.media_description();

    if (content.mid().size() > maxMidBytes)
        return false;

    if (const auto* audio = media.as_audio())
        return std::ranges::none_of (audio->codecs(), dictatesBitrate);

    // An inactive section is excused from naming a usable codec, but the camera's stream is rebuilt without one all the
    // same. Ours are never inactive: a camera that is off keeps its direction.
    if (const auto* video = media.as_video())
        return std::ranges::none_of (video->codecs(), dictatesBitrate)
               && (content.rejected || media.direction() != webrtc::RtpTransceiverDirection::kInactive);

    return media.as_sctp() == nullptr || media.as_sctp()->max_message_size() >= 0;
}

/** The decoded codec is offered as it was agreed, and in no other way that our answer could prefer. */
template <typename Media>
bool keepsCodec (const char* name, const Media* agreed, const Media* offered)
{
    if (agreed == nullptr || offered == nullptr)
        return true;

    const auto formats = [name] (const Media& media)
    {
        std::vector<std::tuple<int, int, std::size_t>> found;

        for (const auto& codec : media.codecs())
            if (absl::EqualsIgnoreCase (codec.name, name))
                found.emplace_back (codec.id, codec.clockrate, codec.ToCodecParameters().num_channels.value_or (0));

        return found;
    };

    return formats (*agreed) == formats (*offered);
}
} // namespace

bool isSafeToApply (const cricket::SessionDescription& description)
{
    return std::ranges::all_of (description.contents(), isSafe);
}

bool keepsPayloadTypes (const cricket::SessionDescription& offer, const cricket::SessionDescription& ours)
{
    return std::ranges::all_of (
        ours.contents(),
        [&] (const cricket::ContentInfo& content)
        {
            const auto* other = offer.GetContentByName (content.mid());

            if (content.rejected || other == nullptr || other->rejected)
                return true;

            const auto *agreed = content.media_description(), *offered = other->media_description();
            return keepsCodec (cricket::kOpusCodecName, agreed->as_audio(), offered->as_audio())
                   && keepsCodec (cricket::kVp8CodecName, agreed->as_video(), offered->as_video());
        });
}
} // namespace corvane
