#pragma once

#include "rtc/AudioPump.h"

#include <modules/audio_device/include/audio_device.h>
#include <modules/audio_device/include/audio_device_default.h>

#include <thread>

namespace corvane
{
/** What libwebrtc gets in place of a sound card: one 48 kHz stereo input and one output, whose audio comes from
    and goes to the engine's bridge. Create it with rtc::make_ref_counted; the bridge must outlive it.

    Init() starts the thread "Corvane audio pump", or refuses when the system will not start one, and Terminate()
    joins it. libwebrtc ends the program when the device refuses to start, so its owner starts it first. The device
    has no volume, mute or processing of its own, and refuses (with -1) to be given any. */
class RtcAudioDevice : public webrtc::webrtc_impl::AudioDeviceModuleDefault<webrtc::AudioDeviceModule>
{
public:
    explicit RtcAudioDevice (MeetingAudioBridge&);

    int32_t Init() override;
    int32_t Terminate() override;
    bool Initialized() const override { return initialized; }
    int32_t RegisterAudioCallback (webrtc::AudioTransport*) override;

    int32_t StartPlayout() override { return assign (&pump.playing, true); }
    int32_t StopPlayout() override { return assign (&pump.playing, false); }
    bool Playing() const override { return pump.playing; }
    int32_t StartRecording() override { return assign (&pump.recording, true); }
    int32_t StopRecording() override { return assign (&pump.recording, false); }
    bool Recording() const override { return pump.recording; }
    int32_t PlayoutDelay (uint16_t* delayMs) const override;

    // One device in each direction, ready whenever the pump is.
    int32_t ActiveAudioLayer (AudioLayer* layer) const override { return assign (layer, kDummyAudio); }
    int16_t PlayoutDevices() override { return 1; }
    int16_t RecordingDevices() override { return 1; }
    int32_t PlayoutDeviceName (uint16_t index, char* name, char* guid) override;
    int32_t RecordingDeviceName (uint16_t index, char* name, char* guid) override;
    using AudioDeviceModuleDefault::SetPlayoutDevice;
    using AudioDeviceModuleDefault::SetRecordingDevice;
    int32_t SetPlayoutDevice (uint16_t index) override { return acceptIf (index == 0); }
    int32_t SetRecordingDevice (uint16_t index) override { return acceptIf (index == 0); }
    int32_t PlayoutIsAvailable (bool* available) override { return assign (available, true); }
    int32_t RecordingIsAvailable (bool* available) override { return assign (available, true); }
    bool PlayoutIsInitialized() const override { return initialized; }
    bool RecordingIsInitialized() const override { return initialized; }
    bool SpeakerIsInitialized() const override { return initialized; }
    bool MicrophoneIsInitialized() const override { return initialized; }

    // Always stereo.
    int32_t StereoPlayoutIsAvailable (bool* available) const override { return assign (available, true); }
    int32_t SetStereoPlayout (bool stereo) override { return acceptIf (stereo); }
    int32_t StereoPlayout (bool* stereo) const override { return assign (stereo, true); }
    int32_t StereoRecordingIsAvailable (bool* available) const override { return assign (available, true); }
    int32_t SetStereoRecording (bool stereo) override { return acceptIf (stereo); }
    int32_t StereoRecording (bool* stereo) const override { return assign (stereo, true); }

    // Levels and processing belong to the engine.
    int32_t SpeakerVolumeIsAvailable (bool* available) override { return assign (available, false); }
    int32_t SetSpeakerVolume (uint32_t) override { return refused; }
    int32_t SpeakerVolume (uint32_t* volume) const override { return assign (volume, fullVolume); }
    int32_t MaxSpeakerVolume (uint32_t* volume) const override { return assign (volume, fullVolume); }
    int32_t MinSpeakerVolume (uint32_t* volume) const override { return assign (volume, 0u); }
    int32_t MicrophoneVolumeIsAvailable (bool* available) override { return assign (available, false); }
    int32_t SetMicrophoneVolume (uint32_t) override { return refused; }
    int32_t MicrophoneVolume (uint32_t* volume) const override { return assign (volume, fullVolume); }
    int32_t MaxMicrophoneVolume (uint32_t* volume) const override { return assign (volume, fullVolume); }
    int32_t MinMicrophoneVolume (uint32_t* volume) const override { return assign (volume, 0u); }
    int32_t SpeakerMuteIsAvailable (bool* available) override { return assign (available, false); }
    int32_t SetSpeakerMute (bool mute) override { return acceptIf (! mute); }
    int32_t SpeakerMute (bool* muted) const override { return assign (muted, false); }
    int32_t MicrophoneMuteIsAvailable (bool* available) override { return assign (available, false); }
    int32_t SetMicrophoneMute (bool mute) override { return acceptIf (! mute); }
    int32_t MicrophoneMute (bool* muted) const override { return assign (muted, false); }
    int32_t EnableBuiltInAEC (bool enable) override { return acceptIf (! enable); }
    int32_t EnableBuiltInAGC (bool enable) override { return acceptIf (! enable); }
    int32_t EnableBuiltInNS (bool enable) override { return acceptIf (! enable); }

private:
    static constexpr int32_t accepted = 0, refused = -1;
    static constexpr uint32_t fullVolume = 255;

    static int32_t acceptIf (bool condition) { return condition ? accepted : refused; }

    static int32_t assign (auto* destination, auto value)
    {
        *destination = value;
        return accepted;
    }

    void runPump (const std::stop_token&);

    MeetingAudioBridge& bridge;
    AudioPump pump;
    std::atomic<bool> initialized { false };
    std::jthread pumpThread;
};
} // namespace corvane
