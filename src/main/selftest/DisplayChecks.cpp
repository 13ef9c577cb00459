/*
 * Puts the main component into a plain desktop window and checks two studio presets on a table of
 * monitors, with sizes and scales that the real display need not have. For each combination a
 * scale is pretended, the window is resized, a meeting with two participants is shown, and the
 * layout and then the inspector are checked. The pretended scale must last until the snapshots are
 * written. Layout, meeting and sound have to be the same afterwards as before.
 */
#include "core/Text.h"
#include "main/selftest/LayoutSelfTest.h"

namespace corvane
{
using namespace selftest;

/** A monitor at one of its scale settings, and what a maximised studio must look like on it. */
struct LayoutSelfTest::DisplayProfile
{
    const char* name;
    int width, height, percent;
    bool expectWide = false, expectStage = false, expectOverlay = false, takeSnapshots = false;

    double scale() const { return percent / 100.0; }

    // Multiplies before dividing, since 100 / percent alone would be 0 in integers above 100
    // percent. For 1920 by 1080 at 125 percent this gives 1536 by 864, less 72 for the bars: 1536
    // by 792. Fractions are cut off.
    Size logicalSize() const
    {
        constexpr int titleAndTaskBars = 72;
        return { width * 100 / percent, height * 100 / percent - titleAndTaskBars };
    }
};

namespace
{
/** Makes a window believe, until the end of the scope, that every display has another scale. */
class PretendedScale
{
public:
    PretendedScale (juce::Component& window, double scale)
    {
        // The global factor is multiplied in so that checkDisplay finds the plain scale at the
        // native window. With a global factor of 1.25 and a scale of 1.5, 1.875 is stored.
        for (auto& display : displays)
            display.scale = scale * juce::Desktop::getInstance().getGlobalScaleFactor();

        // A native window looks at its display again only when its bounds change.
        window.setSize (window.getWidth() + 1, window.getHeight());
    }

    ~PretendedScale() { displays = real; }

private:
    // The list belongs to the desktop and is changed in place. This member must stay above the
    // copy, which is initialised from it before the constructor body overwrites the scales.
    juce::Array<juce::Displays::Display>& displays =
        const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
    const juce::Array<juce::Displays::Display> real = displays;
};

std::vector<MeetingSession::Participant> teacherAndSelf()
{
    MeetingSession::Participant teacher;
    teacher.connected = teacher.videoCapable = true;
    // Copied after the shared flags are set and before the teacher gets an identity. The own
    // participant is returned last, where checkDisplay looks for the name.
    auto own = teacher;

    teacher.id = "studio-test-teacher";
    teacher.name = utf8 ("Анна");
    teacher.role = "teacher";
    own.id = "studio-test-own";
    own.name = utf8 ("Вы");
    own.self = true;
    return { teacher, own };
}
} // namespace

// Runs 16 monitors with both presets, 32 displays in all. Width alone does not decide what is
// expected: 3440 by 1440 at 175 percent leaves 1965 by 750 and is not wide, while 1920 by 1080 at
// 100 percent leaves 1920 by 1008 and is.
void LayoutSelfTest::checkDisplayScales (const juce::String& base)
{
    constexpr bool yes = true, no = false;

    // clang-format off
    constexpr DisplayProfile profiles[] {
        //                            %   wide stage overlay snapshots
        { "laptop",       1366,  768, 100, no,  no,  no,  yes },
        { "laptop-16x10", 1920, 1200, 150, no,  no,  no,  no  },
        { "fhd",          1920, 1080, 100, yes, no,  no,  no  },
        { "fhd",          1920, 1080, 125, no,  no,  no,  yes },
        { "fhd",          1920, 1080, 150, no,  no,  no,  no  },
        { "qhd",          2560, 1440, 100, yes, no,  no,  no  },
        { "qhd",          2560, 1440, 125, yes, no,  no,  yes },
        { "qhd",          2560, 1440, 175, no,  no,  no,  no  },
        { "uwqhd",        3440, 1440, 100, yes, yes, no,  no  },
        { "uwqhd",        3440, 1440, 125, yes, yes, no,  yes },
        { "uwqhd",        3440, 1440, 150, yes, yes, no,  no  },
        { "uwqhd",        3440, 1440, 175, no,  no,  no,  no  },
        { "uhd",          3840, 2160, 100, yes, no,  no,  no  },
        { "uhd",          3840, 2160, 150, yes, no,  no,  yes },
        { "uhd",          3840, 2160, 200, yes, no,  no,  no  },
        { "narrow",        960,  672, 100, no,  no,  yes, yes },
    };
    // clang-format on

    juce::Component window;
    // The window needs to be on the desktop, because checkDisplay asks it for its native peer.
    window.setSize (960, 600);
    window.addAndMakeVisible (main);
    window.addToDesktop (0);

    for (const int preset : { studioVocal, studioSolfege })
    {
        // Starting from the base again keeps the first preset out of the layout in which the
        // second is checked.
        installLayout (base);
        applyPreset (preset, base);

        for (const auto& profile : profiles)
            checkDisplay (window, profile, preset);
    }

    // The local window does not own the main component, so it lets go of it before it is
    // destroyed.
    window.removeChildComponent (&main);
    expectSoundUnchanged();
}

void LayoutSelfTest::checkDisplay (juce::Component& window, const DisplayProfile& profile, int preset)
{
    // The inner parentheses make a juce::String before the name is added. The result reads like
    // fhd-125-vocal and is also used for the file names.
    const auto label =
        profile.name + ("-" + juce::String (profile.percent)) + (preset == studioVocal ? "-vocal" : "-solfege");
    const auto size = profile.logicalSize();
    const auto layoutBefore = layout.toJson();
    const auto meetingBefore = main.meetingSnapshot;
    // Lets the log line judge this display by itself, even if an earlier one has failed.
    const int failuresBefore = failures;

    // Has to come before the sizes are set: its constructor widens the window by one pixel, and
    // setSize then corrects that. The main component is sized separately, as a plain parent does
    // not resize its children.
    const PretendedScale pretended (window, profile.scale());
    window.setSize (size.x, size.y);
    main.setSize (size.x, size.y);

    auto meeting = admitted();
    meeting.participants = teacherAndSelf();
    main.galleryView.update (meeting, { .name = meeting.participants.back().name });
    showMeeting (meeting);

    const auto peerScale = window.getPeer()->getPlatformScaleFactor();
    expect (std::abs (peerScale - profile.scale()) < 0.001);
    checkScaledLayout (profile, preset);

    // In the present table this holds for one display, the 3440 by 1440 monitor at 125 percent
    // with the vocal preset.
    const bool showsChannel = preset == studioVocal && profile.expectStage && profile.takeSnapshots;
    checkScaledInspector (profile, showsChannel ? "windows-" + label + "-channel" : juce::String());
    expect (layout.toJson() == layoutBefore);

    juce::Logger::writeToLog ("Windows " + label + " " + sizeName (size) + " native peer scale="
                              + formatFixed (peerScale, 2) + (failures == failuresBefore ? " PASS" : " FAIL"));
    // The real snapshot returns before the picture is taken, which asks for its participants
    // through the scene instead.
    showMeeting (meetingBefore);
    main.updateGallery();

    if (profile.takeSnapshots)
        writeSnapshot ("windows-" + label, { .withParticipants = true, .scale = float (profile.scale()) });

    reportCheckpoint ("Windows display and DPI " + label);
}

void LayoutSelfTest::checkScaledLayout (const DisplayProfile& profile, int preset)
{
    // A copy of the bounds, so the comparison below notices if opening the overlay moves the
    // participants.
    const auto people = host (Panel::people);
    const auto& devicesButton = main.header.devicesButton;
    auto& mixerToggle = main.toolbar.mixerToggle;

    expect (main.layoutMode().isWindowsStudioActive && view.verifyGeometry());
    expect (view.isOverlayMode() == profile.expectOverlay && main.wideVariantInUse == profile.expectWide);
    expect (people.getWidth() >= 500 && people.getHeight() >= 360);
    expect (! isOnScreen (Panel::inspector) && ! isOnScreen (Panel::metronome));
    expect (devicesButton.isVisible() && main.getLocalBounds().contains (devicesButton.getBounds()));
    expect (main.galleryView.hasFeatureArea() == profile.expectStage);

    if (preset == studioVocal)
        expect (! isOnScreen (Panel::keyboard));
    else
        expect (host (Panel::keyboard).getHeight() == compactKeyboardHeight && isInView (main.piano));

    checkMeetingToolbar();

    // Ordinary layouts end here, with the microphone panel beside the participants. The rest
    // applies to the overlay mode, where the panel starts hidden, opens above the participants and
    // is closed by Escape, which must also release the toggle.
    if (! profile.expectOverlay)
        return expect (people.getX() >= host (Panel::microphone).getRight() && isInView (main.mixer.voiceGainSlider));

    expect (! isOnScreen (Panel::microphone) && ! mixerToggle.getToggleState());
    click (mixerToggle);
    expect (isOnScreen (Panel::microphone) && host (Panel::people) == people);
    expect (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    expect (! view.isOverlayOpen() && ! mixerToggle.getToggleState());
}

/** With an empty name no snapshot is taken. */
void LayoutSelfTest::checkScaledInspector (const DisplayProfile& profile, const juce::String& snapshotName)
{
    const auto people = host (Panel::people);

    main.showProcessing (GainStage::voice, false, true);
    expect (isOnScreen (Panel::inspector) && view.verifyGeometry());
    expect (main.devices.microphoneDeviceBox.isVisible() && ! main.devices.rateBox.isVisible());
    // The inspector takes the place of the feature area, even on monitors where one is expected.
    // In the wide variant it must also stand to the right of the participants; elsewhere its
    // position is left open.
    expect (! main.galleryView.hasFeatureArea());
    expect (! profile.expectWide || host (Panel::inspector).getX() >= host (Panel::people).getRight());

    if (snapshotName.isNotEmpty())
        writeSnapshot (snapshotName, { .withParticipants = true, .scale = float (profile.scale()) });

    click (main.column.closeButton);
    expect (host (Panel::people) == people);
}

} // namespace corvane
