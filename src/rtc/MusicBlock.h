#pragma once

/** The one format in which audio enters and leaves libwebrtc: 10 ms of interleaved 48 kHz stereo. */
namespace corvane::musicBlock
{
inline constexpr int sampleRateHz = 48000;
inline constexpr int channels = 2;
inline constexpr int framesPerMs = sampleRateHz / 1000;
inline constexpr int durationMs = 10;
inline constexpr int frames = durationMs * framesPerMs;
inline constexpr int samples = frames * channels;
} // namespace corvane::musicBlock
