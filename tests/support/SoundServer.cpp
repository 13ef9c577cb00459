/*
 * Runs a sound server of the tests' own with null sinks, through PulseAudio or PipeWire, and plays
 * and records on them. The constructor starts the server, waits until pactl gets an answer and
 * then writes an ALSA configuration that offers each sink as a pair of devices. Sockets, settings,
 * logs and sound files lie in one temporary folder, from which fail gathers the logs for its
 * exception. Sound that play sends into a sink comes back through record, which reads the sink's
 * monitor.
 */
#include "support/SoundServer.h"

#include <pulse/simple.h>

// These exist only in a sanitized program, the first only under ThreadSanitizer.
extern "C" [[gnu::weak]] void __tsan_acquire (void*);
extern "C" [[gnu::weak]] void __sanitizer_symbolize_pc (void*, const char* format, char* text, size_t size);

namespace corvane::test
{
namespace
{

constexpr auto sampleRate = 48000;
constexpr auto alsaFileName = ".asoundrc";
// The same rate, channels and sample format as in play and record, so that samples need no
// conversion on their way.
const std::string nullSinkOptions = "rate=48000 channels=2 format=float32le norewinds=1";

bool isOnPath (const std::string& program)
{
    for (const auto& folder : juce::StringArray::fromTokens (std::getenv ("PATH"), ":", ""))
        if (juce::File (folder).getChildFile (program).existsAsFile())
            return true;

    return false;
}

juce::File ownHome()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// The hint makes the device appear, with its description, in the lists that programs get from
// ALSA.
juce::String alsaDevice (const juce::String& id, const juce::String& pulseName, const juce::String& description)
{
    return "pcm." + id + " { type pulse; device \"" + pulseName + "\"; hint { show on; description \"" + description
           + "\" } }\n";
}

/** ThreadSanitizer holds threads up while it reads our symbols, which it needs even for the findings in PulseAudio
    that it then suppresses. Better now than while a connection's time limit runs. */
void loadSanitizerSymbols()
{
    // The weak function's address is null without ThreadSanitizer, and the call is skipped. The
    // name itself is thrown away; looking it up is what loads the symbols.
    if (char name[256]; __tsan_acquire != nullptr)
        __sanitizer_symbolize_pc (__builtin_return_address (0), "%f", name, sizeof (name));
}

} // namespace

SoundServer::SoundServer (std::vector<std::string> sinkNames) : sinks (std::move (sinkNames))
{
    loadSanitizerSymbols();
    // PipeWire is used only where pipewire-pulse is on the path and pulseaudio is not; with
    // neither, the PulseAudio branch runs.
    isOnPath ("pulseaudio") || ! isOnPath ("pipewire-pulse") ? startPulseAudio() : startPipeWire();

    if (! waitUntil ([] { return runProgram ({ "pactl", { "info" } }).exitCode == 0; }))
        fail ("the sound server did not start");

    // Last, because the destructor that deletes this file does not run when the constructor
    // throws. It replaces any such file in the home, so the process must be in a private account
    // by now.
    offerDevicesIn (ownHome());
}

void SoundServer::startPulseAudio()
{
    // With -n the server skips its default script and loads only the modules named here. The idle
    // time of -1 keeps it alive while no client is connected.
    std::vector<std::string> arguments { "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no" };

    for (const auto& sink : sinks)
        arguments.push_back ("--load=module-null-sink " + nullSinkOptions + " sink_name=" + sink);

    // The socket comes last, so that it also says that the sinks are there.
    arguments.push_back ("--load=module-native-protocol-unix auth-anonymous=1 socket=" + temp.path ("socket"));
    server = start ("pulseaudio", arguments);
}

void SoundServer::startPipeWire()
{
    // Must be the address that start() passes on in DBUS_SESSION_BUS_ADDRESS, or the later
    // services would look for another bus.
    const auto bus = "unix:path=" + temp.path ("bus");
    services.push_back (start ("dbus-daemon", { "--session", "--address=" + bus, "--nofork", "--nopidfile" }));

    if (! waitUntil ([&] { return busAnswers (bus); }))
        fail ("its session bus did not start");

    services.push_back (start ("pipewire", {}));

    if (! waitUntil ([&] { return temp.file ("pipewire-0").exists() || ! services.back()->isRunning(); }))
        fail ("PipeWire did not start");

    // Its session manager would otherwise take the machine's cards, cameras and Bluetooth devices as its own, and
    // vie with the user's server for them: this one serves only the sinks made below. These come after its own
    // settings of the kinds of device and before it turns them on.
    using Monitors = std::pair<const char*, const char*>;

    // For "main" this writes main.lua.d/80-no-devices.lua with three lines, the first being
    // "alsa_monitor.enabled = false". It has to be done before wireplumber starts, which reads its
    // settings then.
    for (const auto& [part, monitors] :
         { Monitors { "main", "alsa v4l2 libcamera" }, Monitors { "bluetooth", "bluez" } })
    {
        const auto folder = temp.folder().getChildFile ("wireplumber").getChildFile (juce::String (part) + ".lua.d");
        juce::String settings;

        for (const auto& monitor : juce::StringArray::fromTokens (monitors, false))
            settings << monitor << "_monitor.enabled = false\n";

        if (! folder.createDirectory()
            || ! folder.getChildFile ("80-no-devices.lua").replaceWithText (settings, false, false, "\n"))
            fail ("cannot write the session manager's settings");
    }

    services.push_back (start ("wireplumber", {}));
    server = start ("pipewire-pulse", {});

    // It listens in its runtime folder from the start; the test's socket leads there once the sinks are made.
    const auto ownSocket = "unix:" + temp.path ("pulse/native");
    // Names the server's own socket outright, as the one for the tests does not exist yet.
    const auto setUp = [&] (std::vector<std::string> arguments)
    {
        arguments.insert (arguments.begin(), "--server=" + ownSocket);
        return runProgram ({ "pactl", arguments });
    };

    // Until its session manager has joined, no stream would reach a sink.
    if (! waitUntil ([&] { return setUp ({ "list", "clients" }).output.contains ("WirePlumber"); }))
        fail ("PipeWire's session manager did not join");

    for (const auto& sink : sinks)
        if (const auto made = setUp ({ "load-module", "module-null-sink", nullSinkOptions, "sink_name=" + sink });
            made.exitCode != 0)
            fail ("no sink " + sink + ": " + made.output.toStdString());

    // The link is the sign that all is ready, so it comes after the last sink. The file it is
    // called on is the target, and the argument is the link to create.
    if (! temp.file ("pulse/native").createSymbolicLink (temp.file ("socket"), false))
        fail ("no socket");
}

// Each log is named after its program, such as "pipewire.log", which is the pattern that fail
// searches for.
std::unique_ptr<platform::ChildProcess> SoundServer::start (const std::string& program,
                                                            std::vector<std::string> arguments)
{
    // Everything that could lead it to the user's own servers, buses or settings points into its own folder.
    return startProgram ({ .program = program,
                           .arguments = std::move (arguments),
                           .environment = { { "HOME", temp.path() },
                                            { "XDG_CONFIG_HOME", temp.path() },
                                            { "XDG_STATE_HOME", temp.path() },
                                            { "XDG_RUNTIME_DIR", temp.path() },
                                            { "PIPEWIRE_RUNTIME_DIR", temp.path() },
                                            { "PIPEWIRE_REMOTE", "pipewire-0" },
                                            { "PULSE_RUNTIME_PATH", temp.path ("pulse") },
                                            { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + temp.path ("bus") } },
                           .outputFile = temp.path (juce::String (program) + ".log") });
}

// Never returns: callers rely on the exception to leave the constructor.
void SoundServer::fail (const std::string& what) const
{
    juce::String logs;

    for (const auto& log : temp.folder().findChildFiles (juce::File::findFiles, false, "*.log"))
        logs << log.getFileName() << ":\n" << log.loadFileAsString();

    throw std::runtime_error ("Sound server: " + what + "\n" + logs.toStdString());
}

SoundServer::~SoundServer()
{
    ownHome().getChildFile (alsaFileName).deleteFile();
}

void SoundServer::offerDevicesIn (const juce::File& home) const
{
    juce::String devices;

    // A sink "a" gives "a_out", which plays into it, and "a_in", which records from "a.monitor",
    // where the sound played into the sink can be heard.
    for (const auto& sink : sinks)
        devices << alsaDevice (sink + "_out", sink, outputName (sink))
                << alsaDevice (sink + "_in", sink + ".monitor", inputName (sink));

    home.getChildFile (alsaFileName).replaceWithText (devices, false, false, "\n");
}

std::unique_ptr<platform::ChildProcess> SoundServer::play (const std::string& sink, const StereoSamples& samples,
                                                           int times) const
{
    // Frame i goes to places 2i and 2i + 1, so frame 3 fills 6 and 7. The left side sets the
    // length; the right must have at least as many samples.
    std::vector<float> interleaved (2 * samples.left.size());

    for (size_t i = 0; i < samples.left.size(); ++i)
    {
        interleaved[2 * i] = samples.left[i];
        interleaved[2 * i + 1] = samples.right[i];
    }

    // A new name for each call, so that sounds playing at the same time keep their own data. The
    // file stays behind, because the child reads it after this method has returned.
    const auto file = temp.folder().getNonexistentChildFile ("sound", ".raw", false);
    file.appendData (interleaved.data(), interleaved.size() * sizeof (float));

    // The "sh" after the script becomes $0, so the count is $1, the file $2, the server $3 and the
    // sink $4. All rounds go through one pipe into one pacat, and so form a single stream. Once
    // pacat is gone cat fails, and the break ends the loop.
    constexpr auto script = R"(for i in $(seq "$1"); do cat "$2" || break; done | pacat --server="$3" --device="$4" )"
                            "--raw --format=float32le --rate=48000 --channels=2 --latency-msec=200";

    return startProgram (
        { "sh", { "-c", script, "sh", std::to_string (times), file.getFullPathName().toStdString(), address, sink } });
}

std::unique_ptr<platform::ChildProcess> SoundServer::playTone (const std::string& sink, double leftHertz,
                                                               double rightHertz, double amplitude,
                                                               std::chrono::seconds length) const
{
    // One second of sound is repeated, so a length of 3 s gives 3 rounds. A whole number of hertz
    // fits the second exactly and joins without a jump; 440.5 would leave half a period over at
    // each seam.
    return play (sink, { sine (leftHertz, amplitude, sampleRate), sine (rightHertz, amplitude, sampleRate) },
                 static_cast<int> (length.count()));
}

StereoSamples SoundServer::record (const std::string& sink, std::chrono::milliseconds length) const
{
    // The largest unsigned value leaves a field to the server. A fragment of 3840 bytes holds 480
    // frames of 8 bytes, which is 10 ms at this rate, so sound arrives in small steps.
    constexpr auto serverDefault = ~0u, fragmentBytes = 3840u;
    const pa_sample_spec format { PA_SAMPLE_FLOAT32LE, sampleRate, 2 };
    const pa_buffer_attr buffering { serverDefault, serverDefault, serverDefault, serverDefault, fragmentBytes };

    const std::unique_ptr<pa_simple, void (*) (pa_simple*)> stream (
        pa_simple_new (address.c_str(), "Corvane tests", PA_STREAM_RECORD, (sink + ".monitor").c_str(), "recording",
                       &format, nullptr, &buffering, nullptr),
        pa_simple_free);

    // 500 ms give 500 * 48000 / 1000 = 24000 frames; multiplying first keeps the division from
    // losing short lengths. Each pair of floats is laid out as the stream sends it, so the read
    // can fill the vector directly.
    std::vector<std::array<float, 2>> frames (static_cast<size_t> (length.count() * sampleRate / 1000));

    // The read blocks until every frame has come, so the call lasts about as long as the
    // recording.
    if (! stream || pa_simple_read (stream.get(), frames.data(), std::span (frames).size_bytes(), nullptr) < 0)
        throw std::runtime_error ("cannot record from " + sink);

    StereoSamples samples;

    for (const auto& [left, right] : frames)
    {
        samples.left.push_back (left);
        samples.right.push_back (right);
    }

    return samples;
}

} // namespace corvane::test
