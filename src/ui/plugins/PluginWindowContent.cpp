/*
 * Wires the inherited controls to their actions and polls for the outcomes on a timer. Slow work
 * goes through control(), which starts a worker and keeps a completion; once the future is ready,
 * collectControlTask() turns its result into the status text and runs the completion on success,
 * and refresh() rebuilds the boxes. A scan is polled in the same way, and a deferred save waits in
 * `savePending` until the chain is idle. chain.controlBusy is raised when a task starts and has to
 * be cleared when it is collected.
 */
#include "ui/plugins/PluginWindowContent.h"

#include "core/Text.h"
#include "plugins/PluginFormats.h"
#include "ui/plugins/PluginOperations.h"

namespace corvane
{
namespace
{

using namespace std::chrono_literals;

constexpr int updateRateHz = 5;

// A little longer than a host may take to hand over its state.
constexpr std::chrono::milliseconds closingPatience = 3500ms;
constexpr auto cancelInterval = 50ms;

constexpr double fallbackSampleRate = 48000.0;
constexpr float silenceDb = -100.0f;

// Settings count sources from 1: source 0 with "id" gives "plugin1.id".
juce::String keyOf (int source, const char* suffix)
{
    return "plugin" + juce::String (source + 1) + "." + suffix;
}

} // namespace

PluginWindow::Content::Content (AudioEngine& audioEngine, juce::PropertiesFile& userSettings, PluginScanOptions options)
    : engine (audioEngine),
      chain (audioEngine.synth),
      settings (userSettings),
      folder (userSettings.getFile().getSiblingFile ("plugins")),
      scanOptions (std::move (options))
{
    sourceBox.onChange = [this] { refresh(); };
    programBox.onChange = [this] { selectProgram(); };
    scanButton.onClick = [this] { startScan(); };
    loadButton.onClick = [this] { loadPlugin(); };
    removeButton.onClick = [this] { removePlugin(); };
    saveButton.onClick = [this] { saveSounds(); };
    editorButton.onClick = [this] { showEditor(); };
    bypassToggle.onClick = [this] { setBypass(); };
    restartButton.onClick = [this] { restartPlugin(); };

    // Fills the boxes and sets the enablement before the first timer tick.
    selectSource (SynthChain::keys);
    startTimerHz (updateRateHz);
}

PluginWindow::Content::~Content()
{
    // The timer goes first, so that no tick can collect the task or start a save while the rest is
    // being taken down.
    stopTimer();
    scan.reset();

    if (controlTask.valid())
    {
        // A task is a series of requests, and cancelling reaches only the one that is pending.
        for (auto wait = closingPatience; controlTask.wait_for (wait) != std::future_status::ready;
             wait = cancelInterval)
            chain.cancel();

        // A load or removal that finished during closing still has its completion run, so the
        // settings match what the chain holds.
        collectControlTask();
    }

    for (int index = 0; index < SynthChain::sourceCount; ++index)
        chain.slot (index).waitIdle (static_cast<int> (closingPatience.count()));

    // Stores what was last captured and asks the plug-ins for nothing new.
    if (! engine.started())
        pluginOperations::saveStates (chain, folder);

    for (int index = 0; index < SynthChain::sourceCount; ++index)
        chain.slot (index).hideEditor();
}

void PluginWindow::Content::selectSource (int index)
{
    // Sent silently, since onChange would call refresh() a second time.
    sourceBox.setSelectedItemIndex (std::clamp (index, 0, SynthChain::sourceCount - 1), juce::dontSendNotification);
    refresh();
}

void PluginWindow::Content::scheduleStateSave()
{
    // Only leaves a note; timerCallback() writes the states at the first tick that finds audio
    // stopped and the chain idle.
    if (! engine.started() && ! controlTask.valid())
        savePending = true;
}

PluginSlot* PluginWindow::Content::loadedSlot() const
{
    auto& slot = chain.slot (source());
    return slot.loaded() ? &slot : nullptr;
}

// The controls' actions

void PluginWindow::Content::startScan()
{
    // Destroying the old scan joins its thread, so two scans never write the same folder at once.
    scan.reset();
    scan = std::make_unique<PluginScan> (folder, scanOptions);
    status = utf8 ("Ищу VST3 в стандартных каталогах… Сбойный плагин будет пропущен.");
    timerCallback();
}

void PluginWindow::Content::loadPlugin()
{
    if (! audioStopped() || pluginBox.getSelectedId() == 0)
        return;

    // Copied into the lambdas, because the selection and `listed` may have changed by the time the
    // completion runs.
    const auto target = source();
    const auto plugin = listed[pluginBox.getSelectedItemIndex()];

    control ([this, target, plugin] { return pluginOperations::load (chain, folder, target, plugin); },
             [this, target, plugin]
             {
                 settings.setValue (keyOf (target, "id"), plugin.createIdentifierString());
                 settings.setValue (keyOf (target, "description"), plugin.createXml()->toString());
                 // Brings back the bypass last chosen for this source, or false if none was
                 // stored.
                 chain.bypass[static_cast<std::size_t> (target)] = settings.getBoolValue (keyOf (target, "bypass"));

                 if (target == SynthChain::keys)
                     setMidiSound (MidiSound::plugin);

                 return utf8 ("Плагин загружен. Можно включить звук и открыть редактор.");
             });
}

void PluginWindow::Content::removePlugin()
{
    if (! audioStopped())
        return;

    const auto target = source();

    control ([this, target] { return pluginOperations::remove (chain, folder, target); },
             [this, target]
             {
                 // The bypass key is left in place, and the next load on this source reads it
                 // again.
                 settings.removeValue (keyOf (target, "id"));
                 settings.removeValue (keyOf (target, "description"));

                 if (target == SynthChain::keys)
                     setMidiSound (MidiSound::piano);

                 return juce::String();
             });
}

void PluginWindow::Content::saveSounds()
{
    control ([this] { return pluginOperations::captureAndSaveStates (chain, folder); },
             [] { return utf8 ("Состояния плагинов сохранены."); });
}

void PluginWindow::Content::showEditor()
{
    if (auto* slot = loadedSlot())
        slot->showEditor();
}

// Takes effect at once, with audio running or not, unlike loading or choosing a program.
void PluginWindow::Content::setBypass()
{
    chain.bypass[static_cast<std::size_t> (source())] = bypassToggle.getToggleState();
    settings.setValue (keyOf (source(), "bypass"), bypassToggle.getToggleState());
}

void PluginWindow::Content::selectProgram()
{
    // An id of 0 means that nothing is selected, so there is no index to pass on.
    if (auto* slot = loadedSlot(); slot != nullptr && audioStopped() && programBox.getSelectedId() != 0)
        slot->program (programBox.getSelectedItemIndex());
}

void PluginWindow::Content::restartPlugin()
{
    if (auto* slot = loadedSlot())
    {
        slot->restart();
        status = utf8 ("Перезапуск из последнего сохранённого состояния…");
    }
}

void PluginWindow::Content::setMidiSound (MidiSound sound)
{
    chain.midiSound = sound;
    // The number of the enumerator is what gets stored, so renumbering MidiSound would change the
    // meaning of existing settings.
    settings.setValue ("midiSound", static_cast<int> (sound));
}

// Control tasks

void PluginWindow::Content::control (Operation operation, Completion onSuccess)
{
    if (controlTask.valid() || chain.busy())
        return;

    // Started before anything else is changed: if no thread can be had, std::async throws and
    // controlBusy has not been left set. Setting the completion afterwards is early enough, as
    // only this thread collects the task.
    controlTask = std::async (std::launch::async, std::move (operation));
    chain.controlBusy = true;
    completion = std::move (onSuccess);
    status = utf8 ("Плагин: выполняется операция…");
    timerCallback();
}

void PluginWindow::Content::collectControlTask()
{
    try
    {
        // get() also makes the future invalid, even when it rethrows the operation's exception,
        // and that lets control() accept the next task.
        status = controlTask.get();
    }
    catch (const std::exception&)
    {
        status = utf8 ("Ошибка операции с плагином. Прежний пресет сохранён.");
    }

    chain.controlBusy = false;

    // An empty text means success. An error text, or the one set in the handler above, skips the
    // completion, so settings change only after an operation that worked.
    if (status.isEmpty())
        status = completion();
}

// Keeping the controls current

void PluginWindow::Content::refresh()
{
    listPlugins();
    listPrograms();
    bypassToggle.setToggleState (chain.bypass[static_cast<std::size_t> (source())], juce::dontSendNotification);
    // timerCallback() may call refresh() again, but only after it has used up a finished task or
    // scan, so the two cannot go round for ever.
    timerCallback();
}

void PluginWindow::Content::listPlugins()
{
    juce::KnownPluginList known;
    folder.readCatalogue (known);
    auto catalogue = known.getTypes();

    // The source's last plug-in stays on offer even when the catalogue has lost it.
    if (const auto last = parsePluginDescription (settings.getValue (keyOf (source(), "description"))))
        if (known.getTypeForIdentifierString (last->createIdentifierString()) == nullptr)
            catalogue.add (*last);

    const auto lastId = settings.getValue (keyOf (source(), "id"));
    // Without a match for the stored id the first entry is offered.
    auto selected = 0;
    listed.clear();
    pluginBox.clear (juce::dontSendNotification);

    for (const auto& plugin : catalogue)
    {
        // The keys source takes instruments only, the other sources effects only.
        if (plugin.isInstrument != (source() == SynthChain::keys))
            continue;

        if (plugin.createIdentifierString() == lastId)
            selected = listed.size();

        // `listed` and the box must stay parallel, since loadPlugin() uses the box's index on the
        // array. Adding to the array first makes the item ids start at 1, as the box reserves 0
        // for no selection.
        listed.add (plugin);
        pluginBox.addItem (plugin.name + utf8 (" · ") + plugin.pluginFormatName, listed.size());
    }

    pluginBox.setSelectedItemIndex (selected, juce::dontSendNotification);
}

void PluginWindow::Content::listPrograms()
{
    programBox.clear (juce::dontSendNotification);

    if (const auto* slot = loadedSlot())
    {
        // Shown from 1 but asked for from 0: the item with id 1 reads "1. " and the name of
        // program 0.
        for (int number = 1; number <= slot->programCount(); ++number)
            programBox.addItem (juce::String (number) + ". " + slot->programName (number - 1), number);

        programBox.setSelectedItemIndex (slot->currentProgram(), juce::dontSendNotification);
    }
}

void PluginWindow::Content::timerCallback()
{
    // A wait of zero only asks for the state, so the window is never held up by a running task.
    if (controlTask.valid() && controlTask.wait_for (0s) == std::future_status::ready)
    {
        collectControlTask();
        refresh();
        return;
    }

    if (savePending && isIdle())
    {
        // Cleared before the attempt, so a failed save is reported once and not repeated at each
        // tick.
        savePending = false;
        status = pluginOperations::saveStates (chain, folder);
        settings.saveIfNeeded();
    }

    if (scan != nullptr && ! scan->isRunning())
    {
        status = scan->resultsSaved() ? utf8 ("Поиск завершён. Сбойные плагины перечислены в plugins/failed.txt.")
                                      : utf8 ("Не удалось сохранить результаты поиска в каталоге plugins.");
        scan.reset();
        // Lists the plug-ins again from the catalogue that the scan has written; the nested
        // timerCallback() then updates the controls, so this call can end here.
        refresh();
        return;
    }

    updateEnablement();
    informationLabel.setText (informationLine(), juce::dontSendNotification);
}

void PluginWindow::Content::updateEnablement()
{
    const auto* slot = loadedSlot();
    const bool idle = isIdle();
    const bool scanning = scan != nullptr;
    const bool loaded = slot != nullptr;
    const bool failed = loaded && slot->failure() != PluginFailure::none;

    // Stays fixed while a task or scan is outstanding, but can be used while audio runs.
    sourceBox.setEnabled (! scanning && ! controlTask.valid());
    scanButton.setEnabled (idle && ! scanning);
    pluginBox.setEnabled (idle && ! scanning);
    loadButton.setEnabled (idle && ! scanning && pluginBox.getSelectedId() != 0);
    removeButton.setEnabled (idle && loaded);
    saveButton.setEnabled (idle && loaded);
    programBox.setEnabled (idle && loaded && programBox.getNumItems() > 0);
    // Needs no stopped audio, so a sound can be edited while it is playing; a failed or busy slot
    // has the button disabled.
    editorButton.setEnabled (loaded && ! failed && ! slot->busy());
    bypassToggle.setEnabled (loaded);
    restartButton.setEnabled (failed && ! chain.busy());
    restartButton.setVisible (loaded && ! slot->runsInProcess());
}

juce::String PluginWindow::Content::informationLine() const
{
    const auto* slot = loadedSlot();
    const auto index = static_cast<std::size_t> (source());
    const auto rate = engine.sampleRate() > 0.0 ? engine.sampleRate() : fallbackSampleRate;
    juce::String line;

    if (slot != nullptr)
        line << slot->name() << utf8 (" · ") << slot->inputChannels() << utf8 ("→") << slot->outputChannels()
             << utf8 (" каналов");
    else if (source() == SynthChain::keys)
        line << utf8 ("Встроенный Grand Piano / тестовый тон");
    else
        line << utf8 ("Без плагина · чистый вход");

    // Latency is turned from samples into milliseconds: 480 samples at 48000 Hz give 480 * 1000 /
    // 48000 = 10.00 ms. The fallback rate avoids dividing by zero before the engine has a rate. A
    // peak of 0.5 shows as -6.0, and silence as -100.0 instead of minus infinity.
    line << utf8 (" · задержка плагина ") << formatFixed (chain.latency[index] * 1000.0 / rate, 2)
         << utf8 (" ms · пик ") << formatFixed (juce::Decibels::gainToDecibels (chain.peak[index].load(), silenceDb), 1)
         << " dBFS\n";

    // A failure of the chosen plug-in hides the last operation's message for as long as it lasts.
    return line + (slot != nullptr && slot->failure() != PluginFailure::none ? slot->statusText() : status);
}

} // namespace corvane
