/*
 * Plays a signal into Corvane and records what comes out, as two JACK clients with a process
 * callback each. Those callbacks run on JACK's threads, while `play` and `heard` are called from
 * the test, and the two sides meet in atomics and a ring of samples. A sample's place in the ring
 * follows from its frame on the server's clock, so a stretch can be asked for by time.
 */
#include "VirtualCard.h"

#include "support/Wait.h"

namespace corvane::test
{
namespace
{
// About 43.7 s at 48 kHz. As a power of two it divides the range of `Frame`, so positions stay
// continuous when the clock wraps.
constexpr std::size_t historyFrames = 1 << 21;

jack_port_t* addPort (jack_client_t* client, const char* name, JackPortFlags direction)
{
    return jack_port_register (client, name, JACK_DEFAULT_AUDIO_TYPE, direction | JackPortIsTerminal, 0);
}

VirtualCard& cardOf (void* context)
{
    return *static_cast<VirtualCard*> (context);
}
} // namespace

VirtualCard::VirtualCard (const std::string& owner)
    : microphoneName (owner + " microphone"),
      headphonesName (owner + " headphones"),
      history (historyFrames),
      microphone (connect (microphoneName)),
      headphones (connect (headphonesName))
{
    microphonePort = addPort (microphone.get(), "mono", JackPortIsOutput);
    leftPort = addPort (headphones.get(), "left", JackPortIsInput);
    // Nothing reads this one, so its port is not kept.
    addPort (headphones.get(), "right", JackPortIsInput);

    const auto onSound = [] (jack_nframes_t frames, void* card) { return cardOf (card).sound (frames); };
    const auto onListen = [] (jack_nframes_t frames, void* card) { return cardOf (card).listen (frames); };
    const auto onXrun = [] (void* card) { return ++cardOf (card).xruns, 0; };

    // JACK takes callbacks from inactive clients only, so they are all set before activation. From
    // then on they may run, and everything that they use must be ready.
    jack_set_process_callback (microphone.get(), onSound, this);
    jack_set_process_callback (headphones.get(), onListen, this);
    jack_set_xrun_callback (headphones.get(), onXrun, this);
    jack_activate (microphone.get());
    jack_activate (headphones.get());
}

VirtualCard::Client VirtualCard::connect (const std::string& name)
{
    jack_set_error_function ([] (const char*) {});

    jack_client_t* client = nullptr;
    // Without our server the call has to fail rather than start another, and a name already taken
    // must not be altered, because Corvane is told to look for exactly this one.
    const auto options = jack_options_t (JackNoStartServer | JackUseExactName);

    if (! waitUntil ([&] { return (client = jack_client_open (name.c_str(), options, nullptr)) != nullptr; }))
        throw std::runtime_error ("the JACK server does not answer");

    return { client, jack_client_close };
}

int VirtualCard::sound (jack_nframes_t frames)
{
    auto* samples = static_cast<float*> (jack_port_get_buffer (microphonePort, frames));
    const auto start = jack_last_frame_time (microphone.get());
    // Loaded once a cycle, so that a block never mixes two signals when `play` is called
    // meanwhile.
    const auto source = signal.load();

    for (Frame i = 0; i < frames; ++i)
        samples[i] = source != nullptr ? source (start + i) : 0.0f;

    return 0;
}

int VirtualCard::listen (jack_nframes_t frames)
{
    const auto* samples = static_cast<const float*> (jack_port_get_buffer (leftPort, frames));
    const auto start = jack_last_frame_time (headphones.get());

    // A cycle that passed us by was silent.
    for (Frame missed = heardUntil; missed != 0 && missed < start; ++missed)
        history[missed % historyFrames] = 0.0f;

    for (Frame i = 0; i < frames; ++i)
        history[(start + i) % historyFrames] = samples[i];

    // Stored after the samples, so that whoever sees the new value in `heard` also finds them in
    // the history.
    heardUntil = start + frames;
    return 0;
}

std::vector<float> VirtualCard::heard (Frame start, std::chrono::milliseconds length) const
{
    std::vector<float> samples (std::size_t (length.count() * framesPerMs));

    // `start` may lie in the future. The wait allows for the stretch itself and 30 s more, so a
    // stopped server ends in an error and not in a hang.
    if (! waitUntil ([&] { return heardUntil >= start + samples.size(); }, length + 30s))
        throw std::runtime_error ("the JACK server has stopped");

    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = history[(start + i) % historyFrames];

    return samples;
}

} // namespace corvane::test
