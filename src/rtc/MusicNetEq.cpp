/*
 * Produces each output block by pulling: GetAudio runs the resampler, which calls back into
 * read(), which has the base decode another 10 ms whenever `decoded` is used up. `stream` lives
 * until startOver(), `block` for one output block, while `codec` and `flushCount` outlive both to
 * reveal that the base has moved to another stream. The private helpers expect their caller to
 * hold musicLock, except correctBufferSize(), which takes it itself. Calls to the base are
 * qualified, because this class's own overrides would lock musicLock a second time.
 */
#include "rtc/MusicNetEq.h"

#include <api/neteq/default_neteq_controller_factory.h>
#include <modules/audio_coding/neteq/decoder_database.h>
#include <modules/audio_coding/neteq/packet_buffer.h>
#include <modules/audio_coding/neteq/sync_buffer.h>

#include <algorithm>
#include <cmath>

namespace corvane
{
namespace
{
using webrtc::AudioFrame;
using PacketList = webrtc::RtpPacketInfos::vector_type;

constexpr size_t startFrames = 30 * musicBlock::framesPerMs;

// A healthy block stays well inside these; beyond them the resampler and the decoder have lost step.
constexpr int maxDecodesPerBlock = 3;
constexpr double maxHeldFrames = 1024.0;
constexpr double minBacklogFrames = -1.0;

constexpr float fullScale = 32768.0f;

// Switches time stretching off whatever the caller's configuration says, since the resampler alone
// may correct the level.
struct ControllerFactory final : webrtc::NetEqControllerFactory
{
    std::unique_ptr<webrtc::NetEqController>
    CreateNetEqController (const webrtc::NetEqController::Config& requested) const override
    {
        auto config = requested;
        config.allow_time_stretching = false;
        return webrtc::DefaultNetEqControllerFactory().CreateNetEqController (config);
    }
};

bool isMusicFormat (int sampleRateHz, size_t channels)
{
    return sampleRateHz == musicBlock::sampleRateHz && channels == musicBlock::channels;
}

bool isFinite (std::span<const float> samples)
{
    return std::ranges::all_of (samples, [] (float sample) { return std::isfinite (sample); });
}

int16_t toPcm (float sample)
{
    const auto scaled = sample * fullScale;
    return (int16_t) std::lrint (scaled > 32767.0f ? 32766.0f : std::max (scaled, -fullScale));
}

// The lists overlap, because a decoded block that is read across two requests names its packets in
// both; source and timestamp together identify a packet.
void addNewPackets (PacketList& list, const auto& packets)
{
    for (const auto& packet : packets)
    {
        const auto isSame = [&] (const webrtc::RtpPacketInfo& other)
        { return other.ssrc() == packet.ssrc() && other.rtp_timestamp() == packet.rtp_timestamp(); };

        if (std::ranges::none_of (list, isSame))
            list.push_back (packet);
    }
}

void makeSilent (AudioFrame& frame)
{
    // "Undefined" would be the honest speech type, but libwebrtc's statistics abort on it.
    frame.Reset();
    // Null data makes UpdateFrame mark the frame as muted.
    frame.UpdateFrame (0, nullptr, musicBlock::frames, musicBlock::sampleRateHz, AudioFrame::kNormalSpeech,
                       AudioFrame::kVadUnknown, musicBlock::channels);
}
} // namespace

MusicNetEq::MusicNetEq (const Config& config, const rtc::scoped_refptr<webrtc::AudioDecoderFactory>& decoders,
                        webrtc::Clock* clock)
    : NetEqImpl (config, Dependencies (config, clock, decoders, ControllerFactory()))
{
}

// ---- Output ----

int MusicNetEq::GetAudio (AudioFrame* frame, bool* muted, int* sampleRateHz, absl::optional<Operation> forced)
{
    const std::scoped_lock guard (musicLock);

    // Packets are inserted without musicLock, so the base may have flushed since the last call.
    // What is left in `decoded` and the resampler must go before it is played.
    if (noticeStreamChange())
        startOver();

    // A forced operation is refused, because one output block may take no decode or several, so
    // there is no single decode to apply it to.
    const auto outcome = frame == nullptr || forced ? Outcome::failed : play (*frame);

    // Waiting needs no new start, as nothing has been played yet. A changed stream costs a silent
    // block but still returns kOK; only a failure returns kFail.
    if (outcome == Outcome::streamChanged || outcome == Outcome::failed)
        startOver();

    if (frame == nullptr)
        return kFail;

    if (outcome != Outcome::played)
        makeSilent (*frame);

    if (muted != nullptr)
        *muted = frame->muted();

    if (sampleRateHz != nullptr)
        *sampleRateHz = musicBlock::sampleRateHz;

    return outcome == Outcome::failed ? kFail : kOK;
}

MusicNetEq::Outcome MusicNetEq::play (AudioFrame& frame)
{
    if (codec && ! codec->isMusic)
        return Outcome::failed;

    // Steering begins with the second block, so the wait for the first one does not count as
    // drift.
    if (stream.running)
        steer();
    else if (! isReadyToStart())
        return Outcome::waiting;

    beginBlock();
    // Taken before processing: the input positions before and after it give the timestamps of the
    // block's start and end.
    const auto startPosition = resampler.consumedFrames();

    // The resampler only reports that read() gave up; block.outcome holds the reason.
    if (! resampler.process (leftOutput, rightOutput))
        return block.outcome == Outcome::streamChanged ? Outcome::streamChanged : Outcome::failed;

    // Without a template there is no metadata to copy. Samples that are not finite must be caught
    // here, before toPcm() rounds them to integers.
    if (! block.hasTemplate || heldFrames() > maxHeldFrames || resampler.backlogFrames() < minBacklogFrames
        || ! isFinite (leftOutput) || ! isFinite (rightOutput))
        return Outcome::failed;

    writeBlock (frame, startPosition);
    stream.playoutTimestamp = stream.timeline.timestampEndingAt (resampler.consumedFrames());
    stream.running = true;
    return Outcome::played;
}

bool MusicNetEq::isReadyToStart() const
{
    const webrtc::MutexLock guard (&mutex_);
    const auto* next = packet_buffer_->PeekNextPacket();

    if (next == nullptr)
        return false;

    // A packet of another format is let through, to be refused by the decoding rather than block the buffer.
    const auto* decoder = decoder_database_->GetDecoderInfo (next->payload_type);

    // The argument is the length assumed for packets that do not state their own. Three packets of
    // 10 ms make 1440 frames, which is just enough to start.
    return decoder == nullptr || ! isMusicFormat (decoder->GetFormat().clockrate_hz, decoder->GetFormat().num_channels)
           || packet_buffer_->NumSamplesInBuffer (musicBlock::frames) >= startFrames;
}

void MusicNetEq::steer()
{
    // The extra block is for the audio that the resampling itself holds, which NetEq's target knows nothing about.
    const auto targetFrames = TargetDelayMs() * musicBlock::framesPerMs + musicBlock::frames;

    // A target delay of 40 ms gives 40 * 48 + 480 = 2400 frames, so a level of 2500 reports an
    // excess of 100 and, if it lasts, speeds up the playing.
    if (stream.drift.update (filteredFrames() - targetFrames))
        resampler.setRatio (stream.drift.ratio());
}

void MusicNetEq::beginBlock()
{
    block.outcome = Outcome::played;
    block.decodes = 0;
    block.hasTemplate = stream.readIndex < musicBlock::frames;

    // Copied now, because the next decode overwrites `decoded` while this block still begins with
    // its remaining frames.
    if (block.hasTemplate)
        templateFrame.CopyFrom (decoded);

    // The resampler's filter still reaches back into its last two requests.
    block.packets.clear();
    addNewPackets (block.packets, stream.previousRequestPackets);
    addNewPackets (block.packets, stream.currentRequestPackets);
}

void MusicNetEq::writeBlock (AudioFrame& frame, double startPosition)
{
    frame.CopyFrom (templateFrame);
    frame.timestamp_ = stream.timeline.timestampStartingAt (startPosition).value_or (0);
    // AudioFrame uses -1 for times that are not known.
    frame.elapsed_time_ms_ = frame.ntp_time_ms_ = -1;
    frame.packet_infos_ = webrtc::RtpPacketInfos (block.packets);

    const std::span samples (frame.mutable_data(), musicBlock::samples);

    for (size_t i = 0; i < musicBlock::frames; ++i)
    {
        samples[2 * i] = toPcm (leftOutput[i]);
        samples[2 * i + 1] = toPcm (rightOutput[i]);
    }

    // mutable_data() has cleared the muted flag. It is set again only if the result is all zeros,
    // since the filter may still carry the tail of earlier sound into a muted block.
    if (templateFrame.muted() && std::ranges::count (samples, 0) == musicBlock::samples)
        frame.Mute();
}

void MusicNetEq::startOver()
{
    // Puts readIndex back at the end of `decoded`, so the next read has to decode. `codec` and
    // `flushCount` stay, or the same change would be noticed again.
    stream = {};
    resampler.reset();
    decoded.Reset();
    templateFrame.Reset();
}

// ---- Input ----

bool MusicNetEq::read (StereoResampler::Request left, StereoResampler::Request right)
{
    PacketList packets;

    for (size_t i = 0; i < StereoResampler::requestFrames; ++i)
    {
        // Decoding waits until a frame is really needed, so a request can begin in one decoded
        // block and end in the next.
        if (stream.readIndex == musicBlock::frames)
            block.outcome = decodeNextBlock();

        if (block.outcome != Outcome::played)
            return false;

        // True once for each decoded block that the request touches: at its first frame, and after
        // a decode has set readIndex to 0.
        if (i == 0 || stream.readIndex == 0)
            addNewPackets (packets, decoded.packet_infos_);

        // For a muted frame data() points to zeros, so silence needs no case of its own.
        const auto* pair = decoded.data() + musicBlock::channels * stream.readIndex++;
        left[i] = pair[0] / fullScale;
        right[i] = pair[1] / fullScale;
    }

    addNewPackets (block.packets, packets);
    // The former current request becomes the previous one, which keeps exactly two requests'
    // packets for beginBlock().
    stream.previousRequestPackets =
        std::exchange (stream.currentRequestPackets, webrtc::RtpPacketInfos (std::move (packets)));
    return true;
}

MusicNetEq::Outcome MusicNetEq::decodeNextBlock()
{
    if (++block.decodes > maxDecodesPerBlock)
        return Outcome::failed;

    bool muted = false;
    const int result = NetEqImpl::GetAudio (&decoded, &muted);

    // Checked after decoding, because that is when the base can move on to a packet of another
    // codec. The first codec of a stream passes as no change; without any codec there is nothing
    // to play.
    if (noticeStreamChange() || ! codec)
        return Outcome::streamChanged;

    if (result != kOK || ! codec->isMusic || ! isMusicFormat (decoded.sample_rate_hz_, decoded.num_channels_)
        || decoded.samples_per_channel_ != musicBlock::frames)
        return Outcome::failed;

    if (muted)
        decoded.Mute();

    // The base has no playout timestamp at times; the block is then still added to the timeline,
    // but without one.
    stream.timeline.addBlock (NetEqImpl::GetPlayoutTimestamp() ? std::optional (decoded.timestamp_) : std::nullopt);
    stream.readIndex = 0;

    // Only the first decode fills the template, and only if no unread frames were left over from
    // the previous output block.
    if (! std::exchange (block.hasTemplate, true))
        templateFrame.CopyFrom (decoded);

    return Outcome::played;
}

// ---- Changes of the stream ----

/** Brings `codec` and `flushCount` up to date. True when what was decoded so far belongs to another stream. */
bool MusicNetEq::noticeStreamChange()
{
    // Read before mutex_ is taken below, as the base locks it in this call and it is not
    // recursive.
    const auto flushes = NetEqImpl::GetOperationsAndState().packet_buffer_flushes;
    const bool wasFlushed = std::exchange (flushCount, flushes) != flushes;

    // GetDecoderFormat() would say the same, but allocates a copy of the format each time.
    const webrtc::MutexLock guard (&mutex_);
    const auto payloadType = current_rtp_payload_type_;
    const auto* info = payloadType ? decoder_database_->GetDecoderInfo (*payloadType) : nullptr;

    // The number alone is not enough, because a payload type can be registered again with another
    // format.
    if (codec && info != nullptr && codec->payloadType == *payloadType && codec->format == info->GetFormat())
        return wasFlushed;

    const bool hadCodec = codec.has_value();
    codec.reset();

    if (info != nullptr)
    {
        const auto* decoder = info->GetDecoder();
        // An entry without a decoder counts as not music, and play() then fails without decoding.
        const bool isMusic = decoder != nullptr && isMusicFormat (decoder->SampleRateHz(), decoder->Channels());
        codec = Codec { *payloadType, info->GetFormat(), isMusic };
    }

    // Finding a codec where none was known is no change, since nothing of another stream has been
    // decoded.
    return wasFlushed || hadCodec;
}

// Runs after the base has updated its codecs, and does nothing if the one in use is still
// registered under the same number and format.
void MusicNetEq::forgetRemovedCodec()
{
    if (! codec)
        return;

    const webrtc::MutexLock guard (&mutex_);
    const auto* info = decoder_database_->GetDecoderInfo (codec->payloadType);

    if (info == nullptr || info->GetFormat() != codec->format)
    {
        codec.reset();
        startOver();
    }
}

void MusicNetEq::SetCodecs (const std::map<int, webrtc::SdpAudioFormat>& codecs)
{
    const std::scoped_lock guard (musicLock);
    NetEqImpl::SetCodecs (codecs);
    forgetRemovedCodec();
}

bool MusicNetEq::RegisterPayloadType (int payloadType, const webrtc::SdpAudioFormat& format)
{
    const std::scoped_lock guard (musicLock);
    const bool registered = NetEqImpl::RegisterPayloadType (payloadType, format);
    forgetRemovedCodec();
    return registered;
}

int MusicNetEq::RemovePayloadType (uint8_t payloadType)
{
    const std::scoped_lock guard (musicLock);
    const int result = NetEqImpl::RemovePayloadType (payloadType);
    forgetRemovedCodec();
    return result;
}

void MusicNetEq::RemoveAllPayloadTypes()
{
    const std::scoped_lock guard (musicLock);

    // The base would keep the packets, each of which points to its destroyed decoder.
    NetEqImpl::FlushBuffers();
    NetEqImpl::RemoveAllPayloadTypes();
    forgetRemovedCodec();
}

void MusicNetEq::FlushBuffers()
{
    const std::scoped_lock guard (musicLock);
    NetEqImpl::FlushBuffers();
    codec.reset();
    startOver();
}

// ---- Levels and statistics ----

/** Decoded, but not yet played. */
double MusicNetEq::heldFrames() const
{
    // With readIndex at 180 and a backlog of 20 frames this is 300 + 20 = 320. The backlog can dip
    // slightly below zero, which must not hide unread frames.
    return musicBlock::frames - stream.readIndex + std::max (resampler.backlogFrames(), 0.0);
}

/** All that is buffered, with the packets averaged over their comings and goings. */
double MusicNetEq::filteredFrames() const
{
    const webrtc::MutexLock guard (&mutex_);
    // The sync buffer's future part is audio that the base has decoded but not yet handed out, so
    // the three terms do not overlap.
    return std::max (controller_->GetFilteredBufferLevel() + (int) sync_buffer_->FutureLength(), 0) + heldFrames();
}

/** All that is buffered at this moment. */
uint64_t MusicNetEq::bufferedMs() const
{
    const webrtc::MutexLock guard (&mutex_);
    const auto frames = packet_buffer_->NumSamplesInBuffer (musicBlock::frames) + sync_buffer_->FutureLength();
    // 1440 frames of packets and 320 held ones make 1760 / 48, rounded down to 36 ms.
    return (frames + (uint64_t) heldFrames()) / musicBlock::framesPerMs;
}

void MusicNetEq::correctBufferSize (webrtc::NetEqNetworkStatistics& statistics) const
{
    const std::scoped_lock guard (musicLock);

    if (stream.running)
        statistics.current_buffer_size_ms = (uint16_t) std::min<uint64_t> (bufferedMs(), UINT16_MAX);
}

int MusicNetEq::FilteredCurrentDelayMs() const
{
    const std::scoped_lock guard (musicLock);
    // Before the first block nothing is held here, so the base's own figure is complete.
    return stream.running ? (int) filteredFrames() / musicBlock::framesPerMs : NetEqImpl::FilteredCurrentDelayMs();
}

int MusicNetEq::NetworkStatistics (webrtc::NetEqNetworkStatistics* statistics)
{
    const int result = NetEqImpl::NetworkStatistics (statistics);

    if (result == kOK && statistics != nullptr)
        correctBufferSize (*statistics);

    return result;
}

webrtc::NetEqNetworkStatistics MusicNetEq::CurrentNetworkStatistics() const
{
    auto statistics = NetEqImpl::CurrentNetworkStatistics();
    correctBufferSize (statistics);
    return statistics;
}

webrtc::NetEqOperationsAndState MusicNetEq::GetOperationsAndState() const
{
    const std::scoped_lock guard (musicLock);
    auto state = NetEqImpl::GetOperationsAndState();

    if (stream.running)
        state.current_buffer_size_ms = bufferedMs();

    return state;
}

absl::optional<uint32_t> MusicNetEq::GetPlayoutTimestamp() const
{
    const std::scoped_lock guard (musicLock);
    const auto& timestamp = stream.playoutTimestamp;
    // The base only decides whether there is a timestamp now; its value would run ahead by the
    // audio still held here.
    return timestamp && NetEqImpl::GetPlayoutTimestamp() ? absl::make_optional (*timestamp) : absl::nullopt;
}
} // namespace corvane
