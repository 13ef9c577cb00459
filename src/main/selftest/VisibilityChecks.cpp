/*
 * Clicks the keyboard and mixer toggles and checks that the panels, the stored settings and the
 * gallery's size follow, while a held note and the current sound stay as they were. A further
 * check counts visibility events, to show that updates do not hide a control even briefly. The
 * checks work on the shared main and engine, so each sets or relies on a starting page and panel
 * state.
 */
#include "main/SettingsKeys.h"
#include "main/selftest/LayoutSelfTest.h"

namespace corvane
{
using namespace selftest;

namespace
{
/** Held while the keyboard and the mixer come and go. */
constexpr std::size_t middleC = 60;

int areaOf (const juce::Component& component)
{
    return component.getWidth() * component.getHeight();
}

/** A control that is hidden for even a moment loses the keyboard focus and closes its list. */
class VisibilityChanges final : private juce::ComponentListener
{
public:
    // Registers for as long as the object lives, so the watched control has to outlive it.
    explicit VisibilityChanges (juce::Component& control) : watched (control) { watched.addComponentListener (this); }
    ~VisibilityChanges() override { watched.removeComponentListener (this); }

    int count = 0;

private:
    // Hiding and showing again counts as two, so a flicker is caught even though the control ends
    // up as it began.
    void componentVisibilityChanged (juce::Component&) override { ++count; }

    juce::Component& watched;
};
} // namespace

void LayoutSelfTest::checkKeyboardToggle()
{
    auto& toggle = main.keyboard.keyboardToggle;
    const Restored<std::uint8_t> held (engine.meters.notes[middleC], 1);
    // The sound is captured here, before the first click, so every later call compares with the
    // starting state.
    const auto stillSounds = [this, sound = currentSound()]
    { return engine.meters.notes[middleC] != 0 && currentSound() == sound; };

    // A known start: with the keyboard expanded on the lesson page, the first click has to hide
    // it.
    main.keyboardExpandedSetting = true;
    main.setStudioView (StudioPage::lesson);
    main.showSidePanel (SidePanelPage::none);
    const int galleryArea = areaOf (main.galleryView);

    click (toggle);
    checkStudioLayout();
    expect (! main.keyboardExpandedSetting && isStored (SettingsKey::keyboardVisible, false));
    expect (areaOf (main.galleryView) > galleryArea && stillSounds());
    reportCheckpoint ("keyboard hidden without MIDI mute");

    // Leaving the lesson page and coming back must not unfold the keys again.
    main.setStudioView (StudioPage::gallery);
    main.setStudioView (StudioPage::lesson);
    checkStudioLayout();
    expect (! main.piano.isVisible() && ! main.keyboardExpandedSetting);
    reportCheckpoint ("hidden keyboard page switch");

    // From the gallery page a single click has to do two things: return to the lesson page and
    // show the keys.
    main.setStudioView (StudioPage::gallery);
    click (toggle);
    checkStudioLayout();
    expect (main.studioPage == StudioPage::lesson && main.piano.isVisible());
    expect (isStored (SettingsKey::keyboardVisible, true) && stillSounds());
    reportCheckpoint ("keyboard restored without MIDI mute");
}

// Expects the mixer to be visible on entry, because the first click must hide it; the second
// brings it back.
void LayoutSelfTest::checkMixerToggle()
{
    auto& toggle = main.toolbar.mixerToggle;
    const auto& mixer = main.mixer;
    const Restored<std::uint8_t> held (engine.meters.notes[middleC], 1);
    const auto sound = currentSound();
    const int galleryHeight = main.galleryView.getHeight();

    click (toggle);
    expect (! main.mixerVisibleSetting && isStored (SettingsKey::mixerVisible, false));
    expect (! mixer.voiceGainSlider.isVisible() && ! mixer.instrumentGainSlider.isVisible()
            && ! mixer.masterGainSlider.isVisible());
    expect (engine.meters.notes[middleC] != 0 && currentSound() == sound);
    expect (main.galleryView.getHeight() > galleryHeight && reads (toggle, "Показать микшер"));
    expect (main.statusBar.audioButton.isVisible() && main.statusBar.clipButton.getParentComponent() == &main);
    reportCheckpoint ("mixer hidden without audio or MIDI changes");
    writeSnapshot ("mixer-hidden");

    click (toggle);
    checkStudioLayout();
    expect (main.mixerVisibleSetting && mixer.voiceGainSlider.isVisible()
            && isStored (SettingsKey::mixerVisible, true));
    reportCheckpoint ("mixer restored");
}

void LayoutSelfTest::checkVisibilityStability()
{
    constexpr int ticksInASecond = 25;
    auto& devices = main.devices;

    main.showSidePanel (SidePanelPage::meeting);
    // Watching starts once the page is open, so the opening itself is not counted.
    const VisibilityChanges nameChanges (main.meeting.nameField);

    for (int tick = 0; tick < ticksInASecond; ++tick)
        main.updateControls();

    expect (nameChanges.count == 0);
    reportCheckpoint ("meeting controls visibility stability");

    main.showSidePanel (SidePanelPage::devices);
    const VisibilityChanges driverChanges (devices.driverBox);
    // Switched off and then on, so that the toggle changes at least once whatever its first state;
    // the driver box must stay visible throughout.
    setToggle (devices.advancedToggle, false);
    setToggle (devices.advancedToggle, true);
    expect (driverChanges.count == 0);
    reportCheckpoint ("advanced devices visibility stability");

    auto& panelButton = devices.driverPanelButton;
    // Forces the bad state of a hidden button without bounds. The update may leave it hidden, but
    // if it shows the button it must also give it an area.
    panelButton.setVisible (false);
    panelButton.setBounds ({});
    main.updateControls();
    expect (! panelButton.isVisible() || ! panelButton.getBounds().isEmpty());
    reportCheckpoint ("ASIO panel visibility");
}

} // namespace corvane
