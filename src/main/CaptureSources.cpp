/*
 * Lists the programs and system sound that can be captured, applies the chosen source and offers
 * the same choices in a menu. The list arrives through a future, so asking, collecting and showing
 * are separate steps, and the last known list serves until a new one is ready. captureSourceIds
 * runs parallel to the items of instrumentSourceBox and translates a position into an identifier.
 * The menu makes its choice through that box, so both routes end in applyCaptureSource.
 */
#include "audio/capture/CaptureSource.h"
#include "core/Text.h"
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"
#include "ui/EngineView.h"

namespace corvane
{
namespace
{

const char* describeChoice (const juce::String& sourceId, const AudioEngine& engine)
{
    if (isCaptureSource (sourceId))
        return engine.started() ? "Источник захвата выбран. Уровень и обработка доступны через «Звук компьютера»."
                                : "Источник выбран. Нажмите «Включить звук», чтобы начать передачу.";

    if (sourceId == noCaptureId)
        return "Захват звука компьютера выключен.";

    return engine.started() && ! isInstrumentAvailable (engine)
               ? "Чтобы открыть вход звуковой карты, примените аудиоустройства."
               : "Источник инструмента — выбранный вход звуковой карты.";
}

} // namespace

// Waits at most half a second. If the answer is later than that, the known sources are shown and
// the open question stays for collectCaptureSources to pick up in another call.
void MainComponent::refreshCaptureSources()
{
    constexpr std::chrono::milliseconds patience { 500 };

    askForCaptureSources();

    if (! collectCaptureSources (patience))
        listCaptureSources();
}

void MainComponent::askForCaptureSources()
{
    // The future stays valid until its answer is taken, so a slow query is waited for again
    // instead of being started twice.
    if (! captureSourcesAnswer.valid())
        captureSourcesAnswer = audioEngine.captureSources();
}

bool MainComponent::collectCaptureSources (std::chrono::milliseconds patience)
{
    // Validity is tested first because waiting on a future without a question behind it is
    // undefined.
    if (! captureSourcesAnswer.valid() || captureSourcesAnswer.wait_for (patience) != std::future_status::ready)
        return false;

    // Taking the answer makes the future invalid, which lets the next askForCaptureSources start a
    // new query.
    knownCaptureSources = captureSourcesAnswer.get();
    listCaptureSources();
    return true;
}

void MainComponent::listCaptureSources()
{
    auto& box = devices.instrumentSourceBox;

    // The items are not replaced while the user has the list open. knownCaptureSources keeps the
    // answer for the next call.
    if (box.isPopupActive())
        return;

    box.clear (juce::dontSendNotification);
    captureSourceIds.clear();

    // The identifier is added first, so the item id is the new size: index 0 gets id 1, index 1
    // gets id 2. ComboBox reserves id 0 for no selection.
    const auto add = [&] (const juce::String& id, const juce::String& text)
    {
        captureSourceIds.add (id);
        box.addItem (text, captureSourceIds.size());
    };

    add ({}, utf8 ("Звуковая карта · основной вход"));
    add (noCaptureId, utf8 ("Захват выключен"));

    for (const auto& [id, label] : knownCaptureSources)
        add (id, id == systemCaptureId ? label : label + utf8 (" · звук приложения"));

    const auto stored = settings.getValue (SettingsKey::applicationAudioInput);

    // A stored source that is not on offer gets an entry of its own, so the selection does not
    // jump to another source.
    if (! captureSourceIds.contains (stored))
    {
        // Choosing the missing source again stores its text with the mark, which must not pile up.
        const auto mark = utf8 (" · недоступно");
        const auto name = settings.getValue (SettingsKey::applicationAudioName, stored);
        add (stored, name.endsWith (mark) ? name : name + mark);
    }

    box.setSelectedItemIndex (captureSourceIds.indexOf (stored), juce::dontSendNotification);
}

void MainComponent::applyCaptureSource()
{
    const auto index = devices.instrumentSourceBox.getSelectedItemIndex();

    // The index is -1 when nothing is selected.
    if (! juce::isPositiveAndBelow (index, captureSourceIds.size()))
        return;

    const auto sourceId = captureSourceIds[index];
    // The choice is stored even if the engine refuses it, so it remains selected and can be tried
    // again from the menu. The refusal text then replaces the usual description.
    const auto refusal = audioEngine.selectCaptureSource (sourceId);
    settings.setValue (SettingsKey::applicationAudioInput, sourceId);
    settings.setValue (SettingsKey::applicationAudioName, devices.instrumentSourceBox.getText());

    // The user already hears the captured program, and it may be playing the same MIDI keys.
    if (isCaptureSource (sourceId))
    {
        setStripToggle (GainStage::synth, true);
        setStripToggle (GainStage::output, false);
    }

    setStatusLine (refusal.isNotEmpty() ? refusal : utf8 (describeChoice (sourceId, audioEngine)));
    updateControls();
}

void MainComponent::showPlaybackSources()
{
    // Brings the box up to date first, since the menu items are copied from it.
    refreshCaptureSources();

    const auto& box = devices.instrumentSourceBox;
    const auto capturing = isCaptureSource (audioEngine.captureId());
    juce::PopupMenu menu;

    // The menu is asynchronous, so by the time an item is chosen the component may be gone or an
    // audio start may be pending. In both cases the action is skipped.
    const auto add = [&] (const juce::String& text, bool enabled, bool ticked, std::function<void()> action)
    {
        menu.addItem (text, enabled, ticked,
                      [self = SafePointer<MainComponent> (this), action]
                      {
                          if (self != nullptr && ! self->audioStartPending)
                              action();
                      });
    };

    // By identifier: the list may have been rebuilt while the menu was open.
    const auto choose = [this] (const juce::String& id)
    {
        // A source that has vanished from the list since the menu opened is ignored.
        if (captureSourceIds.contains (id))
        {
            devices.instrumentSourceBox.setSelectedItemIndex (captureSourceIds.indexOf (id),
                                                              juce::dontSendNotification);
            applyCaptureSource();
        }
    };

    for (auto index = 0; index < box.getNumItems(); ++index)
        add (box.getItemText (index), true, index == box.getSelectedItemIndex(),
             std::bind_front (choose, captureSourceIds[index]));

    menu.addSeparator();
    // Applying the current selection again is what makes the engine retry the capture.
    add (utf8 ("Повторить захват"), capturing && audioEngine.started(), false, [this] { applyCaptureSource(); });
    add (utf8 ("Заглушить фонограмму"), capturing, mixer.muteInstrumentToggle.getToggleState(),
         [this] { setStripToggle (GainStage::instrument, ! mixer.muteInstrumentToggle.getToggleState()); });
    add (utf8 ("Громкость и обработка"), true, false, [this] { showProcessing (GainStage::instrument); });

    menu.setLookAndFeel (&mainLookAndFeel);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (statusBar.playbackButton));
}

} // namespace corvane
