#pragma once

#include "rtc/DriftControl.h"
#include "rtc/MusicBlock.h"
#include "rtc/PlayoutTimeline.h"
#include "rtc/StereoResampler.h"

#include <modules/audio_coding/neteq/neteq_impl.h>

#include <mutex>
#include <optional>

namespace corvane
{
/** A jitter buffer for music. libwebrtc's NetEq still orders, decodes and conceals packets, but may not cut or
    repeat pieces of sound to hold its level; the decoded audio is resampled instead, steered by a DriftControl.

    It is silent until 30 ms are buffered, and starts over in the same way after a flush, a change of codec or an
    error. Only 48 kHz stereo is played. GetAudio runs on the audio pump; any thread may call the rest. */
class MusicNetEq final : public webrtc::NetEqImpl, private StereoResampler::Source
{
public:
    MusicNetEq (const Config&, const rtc::scoped_refptr<webrtc::AudioDecoderFactory>&, webrtc::Clock*);

    /** Always fills the frame with 10 ms of 48 kHz stereo: muted silence while waiting (kOK) or on an error (kFail). */
    int GetAudio (webrtc::AudioFrame*, bool* muted, int* sampleRateHz, absl::optional<Operation> forced) override;

    // These start over when they take away the codec in use.
    void SetCodecs (const std::map<int, webrtc::SdpAudioFormat>&) override;
    bool RegisterPayloadType (int payloadType, const webrtc::SdpAudioFormat&) override;
    int RemovePayloadType (uint8_t payloadType) override;
    void RemoveAllPayloadTypes() override;
    void FlushBuffers() override;

    // These count in the audio that waits for the resampler.
    int FilteredCurrentDelayMs() const override;
    int NetworkStatistics (webrtc::NetEqNetworkStatistics*) override;
    webrtc::NetEqNetworkStatistics CurrentNetworkStatistics() const override;
    webrtc::NetEqOperationsAndState GetOperationsAndState() const override;
    absl::optional<uint32_t> GetPlayoutTimestamp() const override;

private:
    enum class Outcome
    {
        played,
        waiting,
        streamChanged,
        failed
    };

    struct Codec
    {
        uint8_t payloadType;
        webrtc::SdpAudioFormat format;
        bool isMusic;
    };

    /** Everything that starting over forgets, besides the resampler's audio. */
    struct Stream
    {
        bool running = false;
        int readIndex = musicBlock::frames; // the next unread frame of `decoded`
        DriftControl drift;
        PlayoutTimeline timeline;
        std::optional<uint32_t> playoutTimestamp;
        webrtc::RtpPacketInfos previousRequestPackets, currentRequestPackets;
    };

    /** The output block under way. */
    struct Block
    {
        Outcome outcome = Outcome::played;
        int decodes = 0;
        bool hasTemplate = false;
        webrtc::RtpPacketInfos::vector_type packets;
    };

    Outcome play (webrtc::AudioFrame&);
    bool isReadyToStart() const;
    void beginBlock();
    void steer();
    void writeBlock (webrtc::AudioFrame&, double startPosition);
    void startOver();

    bool read (StereoResampler::Request left, StereoResampler::Request right) override;
    Outcome decodeNextBlock();

    bool noticeStreamChange();
    void forgetRemovedCodec();

    double heldFrames() const;
    double filteredFrames() const;
    uint64_t bufferedMs() const;
    void correctBufferSize (webrtc::NetEqNetworkStatistics&) const;

    /** Guards all below, and is taken before the base's `mutex_`. Inserting a packet does not need it. */
    mutable std::mutex musicLock;

    std::optional<Codec> codec;
    uint64_t flushCount = 0;
    Stream stream;
    Block block;

    webrtc::AudioFrame decoded;
    webrtc::AudioFrame templateFrame; // the first decoded block in this output block, which lends it its metadata
    StereoResampler resampler { *this };
    std::array<float, musicBlock::frames> leftOutput {}, rightOutput {};
};
} // namespace corvane
