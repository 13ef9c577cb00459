/*
 * Forwards a slot's operations to the backend chosen at construction, which stays the same for the
 * slot's whole life. The pointer is therefore read without a lock, even by the audio thread; what
 * threads may do beyond that is up to the backend. Only the choice of backend and the status text
 * are decided here.
 */
#include "plugins/PluginSlot.h"

#include "core/Text.h"
#include "plugins/InProcessPlugin.h"
#include "plugins/PluginRemote.h"

namespace corvane
{
namespace
{

std::unique_ptr<PluginBackend> makeBackend (bool inProcess)
{
    if (inProcess)
        return std::make_unique<InProcessPlugin>();

    return std::make_unique<PluginRemote>();
}

} // namespace

PluginSlot::PluginSlot (bool runInProcess) : inProcess (runInProcess), backend (makeBackend (runInProcess)) {}

// Defined here because the header only declares `PluginBackend`, and deleting it needs the
// complete type.
PluginSlot::~PluginSlot() = default;

juce::String PluginSlot::statusText() const
{
    const auto reason = failure();
    // A failure takes precedence over the busy note: while a restart is under way, the old reason
    // stays visible until the backend resets it.
    return reason == PluginFailure::none && busy() ? utf8 ("Подготовка плагина…") : describe (reason);
}

juce::String PluginSlot::load (const juce::PluginDescription& description, bool instrument,
                               const juce::MemoryBlock& state)
{
    return backend->load (description, instrument, state);
}

void PluginSlot::clear()
{
    backend->clear();
}

void PluginSlot::restart()
{
    // No result comes back from here; callers learn the outcome from `failure` or `statusText`.
    backend->restart();
}

void PluginSlot::cancel()
{
    backend->cancel();
}

bool PluginSlot::busy() const noexcept
{
    return backend->busy();
}

bool PluginSlot::waitIdle (int milliseconds)
{
    return backend->waitIdle (milliseconds);
}

void PluginSlot::prepare (double rate, int blockSize)
{
    // Returning does not mean that audio can flow yet; that is what `prepared` tells.
    backend->prepare (rate, blockSize);
}

void PluginSlot::release()
{
    backend->release();
}

void PluginSlot::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    backend->process (buffer, midi);
}

void PluginSlot::resetStream() noexcept
{
    backend->resetStream();
}

bool PluginSlot::loaded() const noexcept
{
    return backend->loaded();
}

bool PluginSlot::prepared() const noexcept
{
    return backend->prepared();
}

PluginFailure PluginSlot::failure() const noexcept
{
    return backend->failure();
}

std::int64_t PluginSlot::streamStamp() const noexcept
{
    return backend->streamStamp();
}

int PluginSlot::latency() const noexcept
{
    return backend->latency();
}

int PluginSlot::inputChannels() const noexcept
{
    return backend->inputChannels();
}

int PluginSlot::outputChannels() const noexcept
{
    return backend->outputChannels();
}

std::int64_t PluginSlot::lateFrames() const noexcept
{
    return backend->lateFrames();
}

bool PluginSlot::snapshot()
{
    // Out of process this is what refreshes the state that `state` returns, so call it first when
    // the present sound matters.
    return backend->snapshot();
}

juce::MemoryBlock PluginSlot::state() const
{
    return backend->state();
}

int PluginSlot::programCount() const
{
    return backend->programCount();
}

juce::String PluginSlot::programName (int index) const
{
    return backend->programName (index);
}

int PluginSlot::currentProgram() const
{
    return backend->currentProgram();
}

void PluginSlot::program (int index)
{
    // Nothing reports a refusal, so a caller that must know compares `currentProgram` once the
    // slot is idle.
    backend->program (index);
}

void PluginSlot::showEditor()
{
    backend->editor (true);
}

void PluginSlot::hideEditor()
{
    backend->editor (false);
}

juce::String PluginSlot::name() const
{
    return backend->name();
}

juce::PluginDescription PluginSlot::description() const
{
    return backend->description();
}

PluginHostDiagnostics PluginSlot::diagnostics() const
{
    return backend->diagnostics();
}

} // namespace corvane
