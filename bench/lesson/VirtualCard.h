#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test
{

/** A moment on the JACK server's clock, which all cards share. It lasts for a day. */
using Frame = std::uint32_t;

constexpr int cardRate = 48000, cardBlockSize = 256;
constexpr int framesPerMs = cardRate / 1000;

/** What a microphone picks up at a given moment. */
using Signal = float (*) (Frame);

/** One person's microphone and headphones, as two clients of the running JACK server. They come before and after
    Corvane in one and the same cycle, and so add no delay of their own. Throws when there is no server. */
class VirtualCard
{
public:
    explicit VirtualCard (const std::string& owner);

    const std::string microphoneName, headphonesName;

    /** Null is silence. */
    void play (Signal newSignal) { signal = newSignal; }

    Frame now() const { return jack_frame_time (headphones.get()); }

    /** Waits until the left headphone has played this stretch, which must be within the last forty seconds by then. */
    std::vector<float> heard (Frame start, std::chrono::milliseconds length) const;

    /** The cycles that the server could not finish in time: the machine's fault, or Corvane's. */
    int lateCycles() const { return xruns; }

private:
    using Client = std::unique_ptr<jack_client_t, int (*) (jack_client_t*)>;

    static Client connect (const std::string& name);
    int sound (jack_nframes_t);
    int listen (jack_nframes_t);

    std::atomic<Signal> signal { nullptr };
    std::vector<float> history;
    std::atomic<Frame> heardUntil { 0 };
    std::atomic<int> xruns { 0 };
    jack_port_t *microphonePort = nullptr, *leftPort = nullptr;

    // Last, so that their threads end first.
    const Client microphone, headphones;
};

} // namespace corvane::test
