/*
 * Sets up the gain, mute, plug-in and processing controls of the mixer and maps between the ways
 * of addressing them. A stage picks the slider, the strip toggle, the labels and the processing
 * button, whereas plug-in buttons are stored by synth source. pluginSource translates from stage
 * to source, and stripStage from a workspace panel to a stage. The lookup methods return
 * references or pointers to members, so these are valid only as long as the struct.
 */
#include "main/controls/MixerControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"
#include "ui/EngineView.h"
#include "ui/Palette.h"

namespace corvane
{
namespace
{
constexpr auto inputProcessingTooltip =
    "Обработка этого входа: noise gate / lookahead и вкладка «Автогейн» с калибровкой или непрерывной подстройкой.";

// Indexed by GainStage: microphone, instrument, headphones, keys, click. A new or moved stage
// needs the same change here, in stagePanels and in gainSlider.
constexpr std::array<ButtonTexts, GainStage::count> processingTexts { {
    { "Обработка", "Обработка микрофона", inputProcessingTooltip },
    { "Обработка", "Обработка инструмента", inputProcessingTooltip },
    { "Обработка", "Обработка общего выхода",
      "Автогейн всей смеси в наушниках: ручной режим, калибровка или непрерывная подстройка. "
      "Отправку в сеть не меняет." },
    { "Автогейн", "Обработка клавиш",
      "Независимый gain после Grand Piano / VSTi: ручной, калибровка и непрерывный автогейн. "
      "Меняет звук клавиш в отправке и наушниках." },
    { "Автогейн", "Обработка метронома",
      "Независимый автогейн личного щелчка; не меняет темп, синхронизацию и отправку." },
} };

// Gives a slider the look and range common to the five gains; its starting value is not set here.
void setUpGainSlider (juce::Slider& slider, const char* title, juce::Colour colour)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 65, 24);
    slider.setRange (minGainDb, maxGainDb, 0.1);
    slider.setTextValueSuffix (" dB");
    slider.setTitle (utf8 (title));
    // The limits are quoted as plain text, so this does not follow a change of maxGainDb.
    slider.setTooltip (utf8 ("0 dB — без дополнительного усиления; до +12 dB для тихого сигнала. "
                             "Если загорается CLIP, уменьшите уровень."));
    slider.setColour (juce::Slider::thumbColourId, colour);
    slider.setColour (juce::Slider::trackColourId, colour);
}
} // namespace

std::optional<std::size_t> stripStage (WorkspacePanel panel) noexcept
{
    // Stops before the click, so the metronome panel yields no stage although stagePanels lists
    // it.
    for (std::size_t stage = 0; stage < numChannelStrips; ++stage)
        if (stagePanels[stage] == panel)
            return stage;

    return std::nullopt;
}

// A switch rather than a cast, because stages and sources are numbered separately: the headphones
// and the click are stages without a source.
std::optional<int> pluginSource (std::size_t stage) noexcept
{
    switch (stage)
    {
        case GainStage::voice: return SynthChain::voice;
        case GainStage::instrument: return SynthChain::instrument;
        case GainStage::synth: return SynthChain::keys;
        default: return std::nullopt;
    }
}

MixerControls::MixerControls()
{
    setUpGainSlider (voiceGainSlider, "Усиление микрофона", Palette::microphoneStrip);
    setUpGainSlider (instrumentGainSlider, "Усиление инструмента", Palette::instrumentStrip);
    setUpGainSlider (masterGainSlider, "Общая громкость выхода", Palette::headphonesStrip);
    setUpGainSlider (synthGainSlider, "Громкость MIDI-инструмента", Palette::keysStrip);
    setUpGainSlider (clickGainSlider, "Громкость метронома", Palette::highlight);

    setUpButton (muteVoiceToggle, { "Заглушить", "Отключить микрофон" });
    setUpButton (muteInstrumentToggle, { "Заглушить", "Отключить инструмент" });
    setUpButton (muteSynthToggle, { "Заглушить", "Отключить MIDI-синтезатор" });
    // Has a tooltip of its own, so the loop below leaves it out.
    setUpButton (monitorToggle,
                 { .text = "Слышать себя",
                   .tooltip = "Личное прослушивание своих источников. Не меняет звук, отправляемый участникам." });

    // A compact strip has no room for their text.
    for (auto* toggle : { &muteVoiceToggle, &muteInstrumentToggle, &muteSynthToggle })
        toggle->setTooltip (toggle->getTitle());

    // The index is a SynthChain source, not a stage; pluginButton converts one into the other.
    setUpButton (pluginButtons[SynthChain::voice], { "Плагины", "Плагины микрофона" });
    setUpButton (pluginButtons[SynthChain::instrument], { "Плагины", "Плагины гитары" });
    setUpButton (pluginButtons[SynthChain::keys], { "Инструмент / VST" });

    for (auto& label : stripTitleLabels)
        setUpLabel (label, 12.0f, Palette::secondaryText);

    // Includes the click, which has processing and status labels but no strip title.
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        setUpButton (processingButtons[stage], processingTexts[stage]);
        setUpLabel (stripInfoLabels[stage], 11.0f, Palette::secondaryText);
        setUpLabel (stripDetailLabels[stage], 11.0f, Palette::secondaryText);
    }
}

juce::Slider& MixerControls::gainSlider (std::size_t stage) noexcept
{
    // The array is temporary, but it holds pointers to members, so the returned reference outlives
    // it. The order is that of GainStage, with the master before the synth, unlike the declaration
    // of the sliders' strips on screen. The stage must be below GainStage::count; it is not
    // checked.
    return *std::array { &voiceGainSlider, &instrumentGainSlider, &masterGainSlider, &synthGainSlider,
                         &clickGainSlider }[stage];
}

juce::ToggleButton& MixerControls::stripToggle (std::size_t stage) noexcept
{
    // Has no entry for the click, so the stage must be below numChannelStrips.
    return *std::array { &muteVoiceToggle, &muteInstrumentToggle, &monitorToggle, &muteSynthToggle }[stage];
}

juce::TextButton* MixerControls::pluginButton (std::size_t stage) noexcept
{
    const auto source = pluginSource (stage);
    // For the keys stage this is the button "Инструмент / VST"; for the headphones it is null, so
    // callers must test the result.
    return source ? &pluginButtons[std::size_t (*source)] : nullptr;
}

} // namespace corvane
