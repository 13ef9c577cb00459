/*
 * Keeps the catalogue as XML, the failed list as lines of text and each plug-in state as a binary
 * file, all in one folder. The two texts are handed whole to platform::replaceFile, while a state
 * is streamed into a temporary sibling and moved over its target only once its size has been
 * checked. Nothing is cached between calls, so each read goes back to the disk.
 * PluginSlot::maxStateBytes bounds a state both on the way in and on the way out.
 */
#include "ui/plugins/PluginFolder.h"

#include "core/Text.h"
#include "platform/AtomicFile.h"
#include "plugins/PluginSlot.h"

namespace corvane
{
namespace
{

/** Left to itself the list turns its order round each time it is read. */
void sortByName (juce::KnownPluginList& list)
{
    list.sort (juce::KnownPluginList::sortAlphabetically, true);
}

} // namespace

void PluginFolder::readCatalogue (juce::KnownPluginList& list) const
{
    if (const auto xml = juce::parseXML (catalogueFile()))
        list.recreateFromXml (*xml);

    sortByName (list);
}

bool PluginFolder::writeCatalogue (juce::KnownPluginList& list) const
{
    // The caller's own list is sorted, which is why the parameter is not const.
    sortByName (list);
    return platform::replaceFile (catalogueFile(), list.createXml()->toString().toStdString());
}

juce::StringArray PluginFolder::readFailedList() const
{
    // A missing file loads as an empty text and so gives an empty list.
    auto entries = juce::StringArray::fromLines (failedListFile().loadFileAsString());
    entries.removeEmptyStrings();
    entries.removeDuplicates (false);
    return entries;
}

bool PluginFolder::writeFailedList (const juce::StringArray& entries) const
{
    return platform::replaceFile (failedListFile(), entries.joinIntoString ("\r\n").toStdString());
}

juce::File PluginFolder::stateFile (int source, const juce::PluginDescription& plugin) const
{
    // Hashing leaves only hex digits, whatever characters the identifier holds. Source 2 gives
    // "source-3-" and the hash, so one plug-in on two sources has two files.
    const auto hash = juce::String::toHexString (plugin.createIdentifierString().hashCode64());
    return folder.getChildFile ("source-" + juce::String (source + 1) + "-" + hash + ".bin");
}

std::optional<juce::MemoryBlock> PluginFolder::readState (int source, const juce::PluginDescription& plugin) const
{
    const auto file = stateFile (source, plugin);
    juce::MemoryBlock state;

    if (! file.exists())
        return state;

    // The size is checked before loading, so that an oversized file is never read into memory.
    if (std::cmp_greater (file.getSize(), PluginSlot::maxStateBytes) || ! file.loadFileAsData (state)
        || state.isEmpty())
        return std::nullopt;

    return state;
}

juce::String PluginFolder::writeState (int source, const juce::PluginDescription& plugin,
                                       const juce::MemoryBlock& state) const
{
    // States run to megabytes, and each write to the file is a system call.
    constexpr std::size_t streamBufferBytes = 32'768;

    const juce::TemporaryFile sibling (stateFile (source, plugin));
    juce::FileOutputStream stream (sibling.getFile(), streamBufferBytes);

    if (state.getSize() > PluginSlot::maxStateBytes || stream.failedToOpen()
        || ! stream.write (state.getData(), state.getSize()))
        return utf8 ("Ошибка записи состояния плагина. Прежний пресет сохранён.");

    // Pushes out the buffered bytes, without which the status and the file size below would miss
    // the end of the state.
    stream.flush();

    // The stream takes a short write, as on a full disk, for a success.
    if (stream.getStatus().failed() || std::cmp_not_equal (sibling.getFile().getSize(), state.getSize())
        || ! platform::moveOver (sibling.getFile(), sibling.getTargetFile()))
        return utf8 ("Не удалось заменить состояние плагина. Прежний пресет сохранён.");

    return {};
}

} // namespace corvane
