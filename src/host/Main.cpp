/*
 * Runs the worker process that serves a plug-in over handles named on its command line. At
 * start-up it parses the three handles, wraps them as a shared block and two events, checks the
 * block's header and then makes the PluginService, which works on the block and events by
 * reference. When a step reports failure, the process sets an exit code and quits without a
 * service.
 */
#include "core/BuildInfo.h"
#include "host/PluginService.h"
#include "platform/CrashDumps.h"
#include "platform/SharedMemory.h"

#include <charconv>

namespace corvane
{
namespace
{

constexpr int exitBadCommandLine = 2;
constexpr int exitBadBlock = 3;

struct InheritedHandles
{
    int mapping, audioEvent, commandEvent;
};

/** Strict, because the 0 that a lenient reading makes of any other text is a handle too: standard input. */
std::optional<int> parseHandle (const juce::String& argument)
{
    // from_chars stops at the first character that does not fit, so "12x" leaves the end unreached
    // and is refused, as are an empty text and "-1".
    const auto text = argument.toStdString();
    const auto* end = text.data() + text.size();
    int handle = 0;

    if (const auto result = std::from_chars (text.data(), end, handle);
        result.ec != std::errc {} || result.ptr != end || handle < 0)
        return std::nullopt;

    return handle;
}

std::optional<InheritedHandles> parseCommandLine (const juce::StringArray& arguments)
{
    if (arguments.size() != 4 || arguments[0] != pluginWorkerOption)
        return std::nullopt;

    const auto mapping = parseHandle (arguments[1]);
    const auto audioEvent = parseHandle (arguments[2]);
    const auto commandEvent = parseHandle (arguments[3]);

    if (! mapping || ! audioEvent || ! commandEvent)
        return std::nullopt;

    return InheritedHandles { *mapping, *audioEvent, *commandEvent };
}

/** Serves one plug-in for the main program, which starts it. Its only window is that plug-in's editor. */
class CorvanePluginHostApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Corvane Plugin Host"; }
    const juce::String getApplicationVersion() override { return build::version; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        platform::disableCrashDumps();
        const auto handles = parseCommandLine (getCommandLineParameterArray());

        if (handles && startService (*handles))
            return;

        // Parsed handles mean that startService failed, so the code tells an unusable block or
        // event from a bad command line.
        setApplicationReturnValue (handles ? exitBadBlock : exitBadCommandLine);
        quit();
    }

    void shutdown() override { service.reset(); }

private:
    bool startService (const InheritedHandles& handles)
    {
        mapping = platform::SharedMemory::adopt (handles.mapping, sizeof (PluginHostBlock));
        audioEvent.emplace (handles.audioEvent);
        commandEvent.emplace (handles.commandEvent);

        if (mapping == nullptr || ! audioEvent->isValid() || ! commandEvent->isValid())
            return false;

        // The pointer is used only after the null check above, and the header is checked before
        // the service can act on anything in the block.
        auto& block = *static_cast<PluginHostBlock*> (mapping->data());

        if (! block.hasExpectedHeader())
            return false;

        service = std::make_unique<PluginService> (block, *audioEvent, *commandEvent);
        return true;
    }

    // Members are destroyed from the last to the first, so the service goes before the events and
    // the mapping that it refers to.
    std::unique_ptr<platform::SharedMemory> mapping;
    std::optional<platform::SharedEvent> audioEvent, commandEvent;
    std::unique_ptr<PluginService> service;
};

} // namespace
} // namespace corvane

START_JUCE_APPLICATION (corvane::CorvanePluginHostApplication)
