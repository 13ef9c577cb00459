#pragma once

#include <api/media_stream_interface.h>

#include <atomic>
#include <cstdint>

namespace corvane
{
/** Measures a participant's audio as it is played, before any local muting. Fed on the audio pump's thread;
    any thread may read it. */
class ReceivedLevel final : public webrtc::AudioTrackSinkInterface
{
public:
    using AudioTrackSinkInterface::OnData;
    void OnData (const void* data, int bitsPerSample, int sampleRate, std::size_t channels,
                 std::size_t frames) override;

    void reset();

    std::atomic<float> audioLevel { 0.0f };      ///< a decaying peak, 0 to 1
    std::atomic<std::int64_t> lastAudioUs { 0 }; ///< when the last block came; 0 = never
};
} // namespace corvane
