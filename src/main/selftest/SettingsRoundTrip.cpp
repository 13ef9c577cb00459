/*
 * Checks that settings survive from one run of the program to the next. In the "write" phase known
 * values are entered through the controls, and in any phase the resulting state is collected in
 * one JSON object and stored under the name of the phase. Many values are entered twice, as the
 * program holds them and, with "ui." before the key, as a control shows them, so a control that
 * has lost touch with its setting stands out. SettingsRoundTrip finds the processing controls by
 * their titles in a panel of its own. The run fails if a control is missing, or if audio, camera
 * or a meeting has become active.
 */
#include "core/Json.h"
#include "core/Text.h"
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"
#include "main/selftest/Probes.h"
#include "platform/AtomicFile.h"
#include "ui/EngineView.h"
#include "ui/processing/ProcessingPanel.h"

namespace corvane
{
using namespace selftest;

namespace
{
/** The order of the gains in the report, and what the write phase sets them to, in dB. */
constexpr std::pair<std::size_t, double> writtenGains[] { { GainStage::voice, -3.5 },
                                                          { GainStage::instrument, 4.5 },
                                                          { GainStage::synth, -7.0 },
                                                          { GainStage::click, -11.0 },
                                                          { GainStage::output, -15.0 } };

/** By `GainStage`: the mode, and the target in dBFS. */
constexpr std::pair<AutoGainMode, double> writtenAutoGains[] { { AutoGainMode::continuous, -4.5 },
                                                               { AutoGainMode::calibration, -6.5 },
                                                               { AutoGainMode::manual, -8.5 },
                                                               { AutoGainMode::continuous, -10.5 },
                                                               { AutoGainMode::calibration, -12.5 } };

/** One setting of the noise gates, its control's title, and what is written for the voice and the instrument. */
template <typename Value>
struct GateField
{
    // Joined to a prefix from gatePrefixes, this gives the name of the value in the report.
    const char* key;
    const char* title;
    // Pointing to the member lets one loop read all gate values of a type, with no code for each
    // of them.
    Value GateSettings::*member;
    // There is one entry for each gate prefix, at the same index that is passed to selectSource.
    std::array<Value, gatePrefixes.size()> written;
};

// The two values in each row differ, so a gate that got the other one's settings is noticed. The
// threshold, for one, is -47.5 for the voice and -32.5 for the instrument.
constexpr GateField<float> gateNumbers[] {
    { "threshold", "Порог открытия гейта", &GateSettings::threshold, { -47.5f, -32.5f } },
    { "bufferMs", "Буфер lookahead в миллисекундах", &GateSettings::bufferMs, { 1.5f, 3.25f } },
    { "attack", "Атака гейта", &GateSettings::attack, { 0.8f, 0.45f } },
    { "hold", "Удержание гейта", &GateSettings::hold, { 70.0f, 90.0f } },
    { "release", "Затухание гейта", &GateSettings::release, { 180.0f, 240.0f } }
};

// Swapped gates would show in the lookahead and adaptive rows, as enabled is true for both.
constexpr GateField<bool> gateSwitches[] {
    { "enabled", "Noise gate", &GateSettings::enabled, { true, true } },
    { "lookahead", "Lookahead · сохранить атаку", &GateSettings::lookahead, { false, true } },
    { "adaptive", "Адаптивный порог", &GateSettings::adaptive, { true, false } }
};

// These are UTF-8 bytes, which find converts with utf8 before it compares them.
constexpr auto modeTitle = "Режим усиления", targetTitle = "Целевой пик автогейна";

/** A button's text may go on to tell its state. */
bool isTitled (const juce::Component& control, const juce::String& title)
{
    // A button reading "Noise gate" followed by a dot and its state matches the title "Noise
    // gate". The separator is part of the comparison, so a longer name that merely begins alike
    // does not match.
    const auto* button = dynamic_cast<const juce::Button*> (&control);
    const auto text = button != nullptr ? button->getButtonText() : juce::String();
    return control.getTitle() == title || text == title || text.startsWith (title + utf8 (" ·"));
}
} // namespace

/** One run of `MainComponent::verifySettingsPersistence`. The write phase changes a great deal through the real
    controls; both phases then report what the engine holds and what the controls show, for a harness to compare. */
class SettingsRoundTrip
{
public:
    explicit SettingsRoundTrip (MainComponent& component) : main (component) {}

    bool run (const juce::String& phase, const juce::File& folder)
    {
        // Both phases use one window size, so a difference between their reports can't come from
        // the space available.
        main.setSize (1280, 800);

        // The controls are looked for first because the later steps dereference what find returns
        // without asking again. On failure no report is written.
        if (! hasProcessingControls() || (phase == "write" && ! changeEverything()))
            return false;

        reportWindow();
        reportGains();
        reportAutoGains();
        reportGates();
        add ("inactive", isInactive());

        constexpr int maxDecimalPlaces = 15;
        const auto json = toIndentedJson (report, "\r\n", maxDecimalPlaces);

        // Inactivity is tested again after the file has been replaced, so the result covers the
        // whole run and not just the moment noted in the report.
        return platform::replaceFile (folder.getChildFile ("settings-" + phase + ".json"), json.toStdString())
               && isInactive();
    }

private:
    // Searches the panel owned by this class and not the one in the window. The control found
    // serves whichever source is selected, so selectSource has to come before reading or setting
    // it.
    template <typename Control>
    Control* find (const char* title)
    {
        return findFirst<Control> (processing,
                                   [wanted = utf8 (title)] (auto& found) { return isTitled (found, wanted); });
    }

    bool hasProcessingControls()
    {
        return find<juce::ComboBox> (modeTitle) != nullptr && find<juce::Slider> (targetTitle) != nullptr
               && std::ranges::all_of (gateNumbers, [this] (auto& field) { return find<juce::Slider> (field.title); })
               && std::ranges::all_of (gateSwitches, [this] (auto& field) { return find<juce::Button> (field.title); });
    }

    bool changeEverything()
    {
        // The name is set without a message, and it is the click on the rename button that hands
        // it over.
        main.meeting.nameField.setText (utf8 ("R04 · Корване"), false);
        click (main.meeting.renameButton);
        main.meeting.roleBox.setSelectedId (MeetingControls::teacherId, quietly);
        main.setAvatar ("tessel");
        main.setStudioView (StudioPage::lesson);

        // The button toggles, so it is pressed only if the keyboard is showing. Otherwise the
        // press would bring it up.
        if (main.keyboardExpandedSetting)
            click (main.keyboard.keyboardToggle);

        hideMixer();
        choose (main.metronome.clickModeBox, int (ClickMode::off));

        for (const auto& [stage, db] : writtenGains)
            slide (main.mixer.gainSlider (stage), db);

        changeProcessing();
        return changeLayout();
    }

    // Does nothing when the mixer is already hidden, so changeLayout can call it again after
    // rearranging the panels.
    void hideMixer()
    {
        if (main.mixerVisibleSetting)
            click (main.toolbar.mixerToggle);
    }

    void changeProcessing()
    {
        // The table is in the order of GainStage, so counting along with it gives the source to
        // select.
        for (int source = 0; const auto& [mode, targetDb] : writtenAutoGains)
        {
            processing.selectSource (source++);
            // Item ids are one higher than the mode, because id 0 means that nothing is selected
            // in a combo box. reportAutoGains takes the 1 off again.
            choose (*find<juce::ComboBox> (modeTitle), int (mode) + 1);
            slide (*find<juce::Slider> (targetTitle), targetDb);
        }

        // Only the sources with a gate prefix have gates, and each field takes the entry written
        // for its source.
        for (std::size_t stage = 0; stage < gatePrefixes.size(); ++stage)
        {
            processing.selectSource (int (stage));

            for (const auto& field : gateNumbers)
                slide (*find<juce::Slider> (field.title), field.written[stage]);

            for (const auto& field : gateSwitches)
                setToggle (*find<juce::Button> (field.title), field.written[stage]);
        }
    }

    bool changeLayout()
    {
        auto& view = main.workspaceView;
        // Turns editing on for the move, and the same button turns it off at the end, so the
        // report should show that editing is over.
        click (main.toolbar.editButton);

        // Each step is tried only if the one before it worked. A failure returns before
        // saveWorkspace, and run then writes no report.
        if (! view.movePanel (WorkspacePanel::microphone, WorkspacePanel::people, WorkspaceZone::left)
            || ! view.setSplitRatio ({}, 0.28) || ! main.workspaceLayout.saveAs (utf8 ("R05 · Моя студия")))
            return false;

        main.saveWorkspace();
        hideMixer();
        click (main.toolbar.editButton);
        return true;
    }

    void reportWindow()
    {
        const auto& devices = main.devices;
        // With fewer than two drivers there is no choice to compare, so both fields stay empty
        // instead of naming whatever the machine has.
        const bool hasDrivers = devices.microphoneDriverBox.getNumItems() >= 2;

        add ("profileFile", main.settings.getFile().getFullPathName());
        add ("ui.voiceDriver", hasDrivers ? devices.microphoneDriverBox.getText() : juce::String());
        add ("ui.voiceInput", hasDrivers ? devices.microphoneDeviceBox.getText() : juce::String());
        add ("voiceChannelsAvailable", main.audioEngine.microphoneChannelNames().size());
        add (SettingsKey::displayName, main.meeting.nameField.getText());
        add (SettingsKey::lessonRole, main.meeting.roleBox.getSelectedId());
        add (SettingsKey::avatar, main.avatarId);
        add ("ui.avatarLabel", main.meeting.avatarButton.getButtonText());
        addTwins (SettingsKey::keyboardVisible, main.keyboardExpandedSetting, main.piano.isVisible());
        addTwins (SettingsKey::mixerVisible, main.mixerVisibleSetting, main.mixer.voiceGainSlider.isVisible());
        // The layout is parsed before it is added, so it appears in the report as nested JSON and
        // not as one long quoted string.
        add ("workspaceLayout", juce::JSON::parse (main.workspaceLayout.toJson()));
        add ("ui.workspaceProfile", main.toolbar.profileBox.getText());
        add ("ui.workspaceEditing", main.workspaceView.isEditing());
        addTwins (SettingsKey::metronomeDisabled, controls.clickMuted.load(),
                  main.metronome.clickModeBox.getSelectedId() == int (ClickMode::off));
    }

    void reportGains()
    {
        // The engine keeps a factor and not decibels: -7 dB is about 0.447 and is converted back
        // here. The two values of a pair may therefore differ slightly in their last digits. A
        // factor of zero is reported as minGainDb.
        for (const auto& [stage, written] : writtenGains)
            addTwins (SettingsKey::gainDb[stage],
                      juce::Decibels::gainToDecibels (double (controls.gain (stage)), minGainDb),
                      main.mixer.gainSlider (stage).getValue());
    }

    void reportAutoGains()
    {
        for (std::size_t stage = 0; stage < GainStage::count; ++stage)
        {
            const juce::String prefix (autoGainPrefixes[stage]);
            // The two "ui." values below are read from the panel, which has to show this stage
            // first. The other two come straight from the engine.
            processing.selectSource (int (stage));

            add (prefix + "mode", int (controls.autoGain[stage].mode.load()));
            add (prefix + "targetDb", controls.autoGain[stage].targetDb.load());
            add ("ui." + prefix + "mode", find<juce::ComboBox> (modeTitle)->getSelectedId() - 1);
            add ("ui." + prefix + "targetDb", find<juce::Slider> (targetTitle)->getValue());
        }
    }

    void reportGates()
    {
        for (std::size_t stage = 0; stage < gatePrefixes.size(); ++stage)
        {
            const juce::String prefix (gatePrefixes[stage]);
            // The gate is loaded as a whole, so its fields belong together, and it is reported in
            // its sanitised form.
            const auto gate = gateOf (controls, stage)->load().sanitised();
            processing.selectSource (int (stage));

            for (const auto& field : gateNumbers)
                addTwins (prefix + field.key, gate.*field.member, find<juce::Slider> (field.title)->getValue());

            for (const auto& field : gateSwitches)
                addTwins (prefix + field.key, gate.*field.member, find<juce::Button> (field.title)->getToggleState());
        }
    }

    bool isInactive() const
    {
        // Looks at running audio, camera and meeting and also at starts still pending, so
        // something about to begin counts as activity too.
        return ! main.audioEngine.started() && ! main.isCameraOpen() && ! main.meetingSnapshot.active
               && ! main.meetingSnapshot.live && ! controls.localMetronome && ! main.audioStartPending
               && ! main.cameraStartPending;
    }

    // The report is const, but it refers to a shared object that can still be filled. Adding a key
    // a second time replaces its first value.
    void add (const juce::String& key, const juce::var& value) { report.getDynamicObject()->setProperty (key, value); }

    /** A value in the program's state, and the same as its control shows it. */
    void addTwins (const juce::String& key, const juce::var& value, const juce::var& shown)
    {
        add (key, value);
        add ("ui." + key, shown);
    }

    // Has to stay declared before the members below, as both controls and processing are
    // initialised from it.
    MainComponent& main;
    AudioControls& controls = main.audioEngine.controls;
    // A second panel over the same engine and settings, so what is set in it reaches the real
    // state without the window's own panel being open.
    ProcessingPanel processing { main.audioEngine, main.settings };
    // The var counts references to the object and frees it together with this class.
    const juce::var report { new juce::DynamicObject() };
};

bool MainComponent::verifySettingsPersistence()
{
    // Keeps the periodic update from altering the state between writing and reporting. It is not
    // started again here.
    stopTimer();
    const auto folder = juce::File::getCurrentWorkingDirectory();

    // The run is refused unless the test mode is on and the settings file lies directly in the
    // working directory, so these many changes can't land in a profile kept elsewhere.
    return settingsStorage.settingsTestActive && settings.getFile().getParentDirectory() == folder
           && SettingsRoundTrip (*this).run (settingsStorage.settingsTestPhase, folder);
}

} // namespace corvane
