#pragma once

#include "support/Programs.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/Tone.h"

namespace corvane::test
{

/** A private sound server whose sinks are cables: what is played into one can be recorded from it, at 48 kHz in
    stereo. It speaks PulseAudio's protocol: PulseAudio's own, or where only PipeWire's stands in for it, a PipeWire of
    its own with its session manager and session bus, none of which the user's own server or buses ever see.

    While it lives PULSE_SERVER names it, and each sink is an ALSA output and an ALSA input for this process.
    Its socket appears once the sinks are there. It runs in real time and is sample-exact with blocks of 256 frames or
    more. Throws when it cannot start. */
class SoundServer
{
public:
    explicit SoundServer (std::vector<std::string> sinkNames = { "headphones", "microphone" });
    ~SoundServer();

    /** The names under which JUCE lists the sink's two ends. */
    static juce::String outputName (const std::string& sink) { return "Test Out " + sink; }
    static juce::String inputName (const std::string& sink) { return "Test In " + sink; }

    /** Offers the same ALSA devices to programs that run with another home folder. */
    void offerDevicesIn (const juce::File& home) const;

    /** Starts a real player of the samples. It sounds until they end or the process is destroyed. */
    [[nodiscard]] std::unique_ptr<platform::ChildProcess> play (const std::string& sink, const StereoSamples&,
                                                                int times = 1) const;

    /** The same for a steady tone in each channel, of a whole number of hertz; 0 Hz is silence. */
    [[nodiscard]] std::unique_ptr<platform::ChildProcess> playTone (const std::string& sink, double leftHertz,
                                                                    double rightHertz, double amplitude,
                                                                    std::chrono::seconds length = 600s) const;

    /** Blocks while it records what sounds in the sink from now on. */
    StereoSamples record (const std::string& sink, std::chrono::milliseconds length) const;

    /** The server that its clients talk to, to kill or freeze. */
    const platform::ChildProcess& process() const { return *server; }

private:
    void startPulseAudio();
    void startPipeWire();
    std::unique_ptr<platform::ChildProcess> start (const std::string& program, std::vector<std::string> arguments);
    [[noreturn]] void fail (const std::string& what) const;

    const std::vector<std::string> sinks;
    TempFolder temp;
    const std::string address = "unix:" + temp.path ("socket");
    const ScopedVariable serverVariable { "PULSE_SERVER", address };
    std::vector<std::unique_ptr<platform::ChildProcess>> services; ///< those that the server needs, which outlive it
    std::unique_ptr<platform::ChildProcess> server;
};

} // namespace corvane::test
