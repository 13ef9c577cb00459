/*
 * Stands in for a sound card by driving an AudioPump from a thread of its own. Starting and
 * stopping playout or recording only sets flags in the pump; Init() starts the thread, which calls
 * cycle() with a sleep of about 1 ms in between, until Terminate() joins it.
 */
#include "rtc/RtcAudioDevice.h"

#include "audio/MeetingAudioBridge.h"
#include "core/Atomics.h"
#include "platform/Threads.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace corvane
{
namespace
{
constexpr std::chrono::milliseconds pumpInterval { 1 };

// The playout ring and one block, on top of the device's own latency.
constexpr int playoutDelayMs = 15;
} // namespace

RtcAudioDevice::RtcAudioDevice (MeetingAudioBridge& engineBridge) : bridge (engineBridge), pump (engineBridge) {}

int32_t RtcAudioDevice::Init()
{
    // A repeated Init() succeeds without doing anything; assigning a new thread would stop and
    // join the running one.
    if (initialized.exchange (true))
        return accepted;

    try
    {
        pumpThread = std::jthread ([this] (const std::stop_token& stop) { runPump (stop); });
    }
    catch (const std::system_error&)
    {
        // Lets a later Init() try again.
        initialized = false;
        return refused;
    }

    return accepted;
}

int32_t RtcAudioDevice::Terminate()
{
    pump.playing = false;
    pump.recording = false;
    pumpThread = {}; // stops and joins it
    initialized = false;
    return accepted;
}

int32_t RtcAudioDevice::RegisterAudioCallback (webrtc::AudioTransport* transport)
{
    pump.setTransport (transport);
    return accepted;
}

int32_t RtcAudioDevice::PlayoutDelay (uint16_t* delayMs) const
{
    // Clamped before it is narrowed: a sum of 70000 is reported as 65535 and does not wrap to
    // 4464.
    return assign (delayMs, (uint16_t) std::clamp (bridge.outputLatencyMs + playoutDelayMs, 0, UINT16_MAX));
}

int32_t RtcAudioDevice::PlayoutDeviceName (uint16_t, char* name, char* guid)
{
    std::strcpy (name, "Corvane selected output");
    std::strcpy (guid, "corvane-output");
    return accepted;
}

int32_t RtcAudioDevice::RecordingDeviceName (uint16_t, char* name, char* guid)
{
    std::strcpy (name, "Corvane music mix");
    std::strcpy (guid, "corvane-input");
    return accepted;
}

void RtcAudioDevice::runPump (const std::stop_token& stop)
{
    platform::setCurrentThreadName ("Corvane audio pump");
    platform::requestRealtimePriority();
    pump.begin();

    while (! stop.stop_requested())
    {
        const bool wasLive = pump.cycle();
        const auto sleepStartUs = steadyNowUs();
        std::this_thread::sleep_for (pumpInterval);

        // Records the longest actual sleep, which shows how late the system woke the thread, but
        // only after cycles that reported being live.
        if (wasLive)
            storeMax (bridge.pumpWaitMaxUs, steadyNowUs() - sleepStartUs);
    }
}
} // namespace corvane
