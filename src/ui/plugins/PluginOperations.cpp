/*
 * Runs the sequences that join the chain to the state files, with an empty text meaning that the
 * next step may go ahead. Loading and removing first ask for fresh states and store them, and
 * touch the chain's plug-ins only if that storing succeeded.
 */
#include "ui/plugins/PluginOperations.h"

#include "core/Text.h"

namespace corvane::pluginOperations
{
namespace
{

/** A plug-in that cannot be asked any more must still be replaceable: its last captured state has to do. */
juce::String saveBeforeChange (SynthChain& chain, const PluginFolder& folder)
{
    chain.snapshot();
    return saveStates (chain, folder);
}

} // namespace

juce::String saveStates (const SynthChain& chain, const PluginFolder& folder)
{
    if (! folder.create())
        return utf8 ("Не удалось создать каталог состояний плагинов.");

    for (int source = 0; source < SynthChain::sourceCount; ++source)
    {
        const auto state = chain.state (source);

        if (state.isEmpty())
            continue;

        // The first error ends the loop; states already written for lower sources stay written.
        if (const auto error = folder.writeState (source, chain.slot (source).description(), state); error.isNotEmpty())
            return error;
    }

    return {};
}

juce::String captureAndSaveStates (SynthChain& chain, const PluginFolder& folder)
{
    // Unlike saveBeforeChange(), a failed snapshot stops here and writes nothing.
    return chain.snapshot() ? saveStates (chain, folder)
                            : utf8 ("Плагин не сохранил состояние. Прежний пресет оставлен.");
}

juce::String load (SynthChain& chain, const PluginFolder& folder, int source, const juce::PluginDescription& plugin)
{
    if (const auto error = saveBeforeChange (chain, folder); error.isNotEmpty())
        return error;

    // Read after the save above, so reloading the same plug-in picks up the state just stored. The
    // test is on the optional: an empty block, meaning nothing stored yet, still loads.
    if (const auto state = folder.readState (source, plugin))
        return chain.load (source, plugin, *state);

    return utf8 ("Не удалось прочитать сохранённый пресет (максимум 16 MB). Прежний плагин оставлен.");
}

juce::String remove (SynthChain& chain, const PluginFolder& folder, int source)
{
    const auto error = saveBeforeChange (chain, folder);

    if (error.isEmpty())
        chain.unload (source);

    return error;
}

} // namespace corvane::pluginOperations
