#include "host/PluginAudioThread.h"

#include "core/SteadyClock.h"
#include "platform/Threads.h"

namespace corvane
{
namespace
{

using namespace std::chrono_literals;

constexpr auto maxWait = 10ms;

// Room for a block full of events and the reset messages, so that the loop never allocates.
constexpr std::size_t midiBufferBytes = 65'536;

constexpr int midiChannels = 16;
constexpr int sustainController = 64;

} // namespace

PluginAudioThread::PluginAudioThread (PluginHostBlock& sharedBlock, platform::SharedEvent& event, PluginSlot& plugin,
                                      std::uint64_t streamNonce, std::uint32_t largestBlock)
    : shared (sharedBlock), audioEvent (event), slot (plugin), nonce (streamNonce), maxBlock (largestBlock)
{
    midi.ensureSize (midiBufferBytes);
    thread = std::thread ([this] { run(); });
    shared.audioRunning = 1;
}

PluginAudioThread::~PluginAudioThread()
{
    shared.audioRunning = 0;
    audioActive = false;
    audioEvent.set();
    thread.join();
}

void PluginAudioThread::run()
{
    const juce::ScopedNoDenormals noDenormals;
    platform::setCurrentThreadName ("Plugin audio");

    // The main program takes a host that leaves its blocks waiting for long for hung, so the thread does not wait
    // for the answer, which may take round trips on the system bus.
    realtime.forCallingThread();

    auto status = PluginHostStatus::ok;

    try
    {
        while (audioActive && status == PluginHostStatus::ok)
        {
            if (shared.toHost.pop (block))
                status = processBlock();
            else
                audioEvent.wait (maxWait);
        }
    }
    catch (const std::exception&)
    {
        status = PluginHostStatus::failed;
    }

    // These two can follow from a fault that the main program has seen: it stops reading, or has had to drop a block.
    if (status == PluginHostStatus::overflow || status == PluginHostStatus::invalid)
        shared.reportAudioFault (status);
    else if (status != PluginHostStatus::ok)
        shared.audioStatus = status;
}

PluginHostStatus PluginAudioThread::processBlock()
{
    stamp (PluginAudioBlock::taken);

    if (! block.isValid (nonce, maxBlock))
        return PluginHostStatus::invalid;

    midi.clear();

    if (block.generation != generation)
        beginGeneration();

    if (! expected.isAt (block))
        return PluginHostStatus::invalid;

    for (const auto& event : std::span (block.midi).first (block.midiCount))
        midi.addEvent (std::array { event.status, event.data1, event.data2 }.data(), event.length, event.offset);

    const std::array channels { block.left.data(), block.right.data() };
    juce::AudioBuffer<float> buffer (channels.data(), std::ssize (channels), static_cast<int> (block.frames));

    stamp (PluginAudioBlock::beforeProcessing);
    slot.process (buffer, midi);
    stamp (PluginAudioBlock::afterProcessing);

    if (const auto failure = slot.failure(); failure != PluginFailure::none)
        return failure == PluginFailure::latencyInvalid ? PluginHostStatus::latencyInvalid
                                                        : PluginHostStatus::signalInvalid;

    stamp (PluginAudioBlock::returned);

    if (! shared.fromHost.push (block))
    {
        ++shared.dropped;
        return PluginHostStatus::overflow;
    }

    ++shared.processed;
    expected.advance (block.frames);
    return PluginHostStatus::ok;
}

/** The note-offs of the previous stream may never have been sent, so a new one begins by silencing everything. */
void PluginAudioThread::beginGeneration()
{
    generation = block.generation;
    expected = {};

    for (int channel = 1; channel <= midiChannels; ++channel)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, sustainController, 0), 0);
        midi.addEvent (juce::MidiMessage::allSoundOff (channel), 0);
    }
}

void PluginAudioThread::stamp (PluginAudioBlock::Stamp which) noexcept
{
    if (block.stamps[PluginAudioBlock::built] != 0)
        block.stamps[which] = steadyNowNs();
}

} // namespace corvane
