/*
 * Checks the main window's layouts, pages and commands, and the colours of the level meter. The
 * tests give commands to a MainRig and look at what is on screen, ticked or stored; layouts are
 * compared after a restart, so that saving and reading are tested with them. Tests that open a
 * second window or a dialog create a VirtualDisplay before the rig. The meter is painted straight
 * into an image, without a rig.
 */
#include "MainRig.h"

#include "main/LevelMeter.h"
#include "support/VirtualDisplay.h"
#include "ui/Palette.h"

namespace corvane::test
{
namespace
{
namespace Ids = CommandIds;

constexpr auto profileBox = "Сохранённая компоновка";
constexpr auto voiceGain = "Усиление микрофона";
constexpr auto layoutKey = "workspaceLayoutV1";

// The rig holds a new component afterwards, so a reference to one of the old controls must not be
// used any more. A layout that cannot be parsed fails the test but does not end it.
WorkspaceLayout layoutAfterRestart (MainRig& main)
{
    main.restart();
    WorkspaceLayout layout;
    EXPECT_TRUE (layout.parse (main.stored (layoutKey)));
    return layout;
}

TEST (Workspace, ARejectedLayoutIsReportedAndKept)
{
    // The closing brace is missing, so this is not valid JSON.
    const juce::String damaged = R"({"profiles":"a year of work")";
    MainRig main ({ { layoutKey, damaged }, { "tempo", "77" } });
    EXPECT_TRUE (main.shows ("Компоновка повреждена"));

    // The first restart saves a default layout over the damaged one, whose text must by then lie
    // under a key of its own. As the new layout is sound, the warning appears only once, and the
    // other settings are not affected.
    const auto variant = layoutAfterRestart (main).variant (false);
    EXPECT_TRUE (variant.studio && ! variant.windowsStudio);
    EXPECT_FALSE (main.shows ("Компоновка повреждена"));
    EXPECT_EQ (main.stored ("workspaceLayoutV1.rejected"), damaged);
    EXPECT_EQ (main.stored ("tempo").getIntValue(), 77);
}

TEST (Workspace, ResettingAndDeletingCanBeTakenBack)
{
    MainRig main;
    ASSERT_TRUE (main.perform (Ids::firstPreset + 1));
    ASSERT_TRUE (main.perform (Ids::toggleVoiceTuner));
    const auto before = layoutAfterRestart (main);
    // The toggle changed only one of the profile's two variants; the other still equals the
    // preset.
    EXPECT_NE (before.variant (false).voiceTuner, presetVariant (1, false).voiceTuner);
    EXPECT_EQ (before.variant (true), presetVariant (1, true));

    ASSERT_TRUE (main.perform (Ids::resetLayout));
    ASSERT_TRUE (main.perform (Ids::deleteLayout));
    // A new rig has one profile and the preset added a second. One has just been deleted, so this
    // would remove the last.
    EXPECT_FALSE (main.perform (Ids::deleteLayout)) << "the last profile";
    // Cancelling takes back both steps, the reset and the deletion, and not just the latest.
    ASSERT_TRUE (main.perform (Ids::cancelLayoutEdit));
    EXPECT_EQ (layoutAfterRestart (main), before);

    ASSERT_TRUE (main.perform (Ids::deleteLayout));
    // This button makes the deletion final. The preset's profile was the selected one, so the
    // first profile remains.
    main.click ("Готово · сохранить");
    EXPECT_EQ (layoutAfterRestart (main).profiles, std::vector { before.profiles.front() });
}

TEST (Workspace, ThereAreAtMostTwelveProfiles)
{
    MainRig main;

    // Counting starts at 1 for the profile that a new rig already has, so eleven choices make
    // twelve. The remainder keeps the id among the presets, however few there are.
    for (std::size_t count = 1; count < WorkspaceLayout::maxProfiles; ++count)
        main.choose (profileBox, WorkspaceControls::firstPresetId + int (count) % numWorkspacePresets);

    EXPECT_FALSE (main.isActive (Ids::saveLayoutAs));
    EXPECT_FALSE (main.perform (Ids::firstPreset));
    EXPECT_FALSE (main.find<juce::ComboBox> (profileBox).isItemEnabled (WorkspaceControls::firstPresetId));

    // The item is disabled, but the choice is made in code here. It must be refused with a
    // message, and the box must return to profile 12, the last one made.
    main.choose (profileBox, WorkspaceControls::firstPresetId);
    EXPECT_TRUE (main.shows ("Пресет не создан"));
    EXPECT_EQ (main.find<juce::ComboBox> (profileBox).getSelectedId(), 12);
}

TEST (Workspace, ASmallWindowFloatsTheMixerWithoutChangingTheLayout)
{
    MainRig main;
    const auto before = layoutAfterRestart (main);

    main->setSize (1100, 610);
    EXPECT_TRUE (main.isOnScreen (voiceGain));

    // One pixel less than the narrowest window that still has the mixer in its place.
    main->setSize (1099, 610);

    // Each round checks first and clicks afterwards: closed, open, closed. The last click leaves
    // the mixer floating open, and even so the saved layout must not change.
    for (const bool open : { false, true, false })
    {
        EXPECT_EQ (main.isOnScreen (voiceGain), open);
        EXPECT_EQ (main.isTicked (Ids::toggleMixer), open);
        main.click ("Микшер");
    }

    EXPECT_EQ (layoutAfterRestart (main), before);
}

TEST (Workspace, ALargeWindowClosesOnlyTheProcessingThatItOpened)
{
    const MainRig main;
    main.perform (Ids::firstPreset);

    // In the first round the window opened the processing by itself at 1800 pixels and closes it
    // again at 1799. In the second the user asks for a processing page in between, so it has to
    // stay.
    for (const bool userTakesOver : { false, true })
    {
        main->setSize (1800, 1000);
        EXPECT_TRUE (main.isOnScreen ("Закрыть"));

        if (userTakesOver)
            main.perform (Ids::keysProcessing);

        main->setSize (1799, 1000);
        EXPECT_EQ (main.isOnScreen ("Закрыть"), userTakesOver);
    }
}

TEST (Pages, TheColumnShowsOnePageAndItsButtonClosesIt)
{
    const MainRig main;
    // Each command is paired with a control that is on screen only while its page is open.
    const std::pair<juce::CommandID, const char*> pages[] { { Ids::meetingSettings, "Ссылка на встречу" },
                                                            { Ids::cameraSettings, "Включить камеру" },
                                                            { Ids::audioDevices, "Аудиодрайвер" },
                                                            { Ids::headphonesProcessing, "Обработка ▾" },
                                                            { Ids::diagnostics, "Журналы встреч" } };
    // One page is open from the start, so even the first command below has to replace another.
    main.perform (Ids::headphonesProcessing);

    for (const auto& [command, shown] : pages)
    {
        main.perform (command);

        for (const auto& [other, control] : pages)
            EXPECT_EQ (main.isOnScreen (control), other == command) << control << " beside " << shown;
    }

    // The diagnostics page was opened last, so its button now closes the column.
    main.click ("Диагностика");
    EXPECT_FALSE (main.isOnScreen ("Закрыть"));
}

TEST (Pages, ShowingTheKeysLeavesTheGallery)
{
    const MainRig main (SettingsValues { { "studioView", "1" } });
    EXPECT_FALSE (main.isOnScreen ("Сбросить ноты"));

    main.click ("Показать или скрыть экранные клавиши");
    EXPECT_TRUE (main.isOnScreen ("Сбросить ноты"));
    EXPECT_TRUE (main.isTicked (Ids::lessonPage));
}

TEST (Commands, PassTheirSelfTest)
{
    EXPECT_TRUE (MainRig()->verifyMenus());
}

TEST (Commands, TheGalleryWindowCommandAlsoBringsTheGalleryBack)
{
    const VirtualDisplay display;
    const MainRig main;

    // The command's name tells what it will do next, so it alternates. The last round leaves the
    // gallery in its own window while the main component is destroyed.
    for (const auto* name : { "Галерея отдельным окном", "Вернуть галерею в главное окно", "Галерея отдельным окном" })
    {
        EXPECT_EQ (main.command (Ids::galleryWindow).shortName, utf8 (name));
        EXPECT_TRUE (main.perform (Ids::galleryWindow));
    }
}

TEST (Commands, WaitWhileADialogAsksForTheLayoutsName)
{
    const VirtualDisplay display;
    const MainRig main;

    // The first round saves the name without its outer spaces; the second enters the same name
    // again and is refused. While the dialog is open, other commands must fail, and they work
    // again at the end.
    for (const bool nameIsNew : { true, false })
    {
        ASSERT_TRUE (main.perform (Ids::saveLayoutAs));
        EXPECT_FALSE (main.perform (Ids::galleryPage));

        auto& dialog = dynamic_cast<juce::AlertWindow&> (*juce::Component::getCurrentlyModalComponent());
        dialog.getTextEditor ("name")->setText (utf8 (" Хор "));
        dialog.triggerButtonClick (utf8 ("Сохранить"));
        EXPECT_TRUE (waitUntil ([&] { return main.shows (nameIsNew ? "Хор" : "Компоновка не сохранена"); }));
    }

    EXPECT_TRUE (main.perform (Ids::galleryPage));
}

TEST (Workspace, ASavedLayoutSaysSoAfterARefusedName)
{
    const VirtualDisplay display;
    const MainRig main;

    for (const auto* name : { "   ", "Хор" })
    {
        ASSERT_TRUE (main.perform (Ids::saveLayoutAs));
        auto& dialog = dynamic_cast<juce::AlertWindow&> (*juce::Component::getCurrentlyModalComponent());
        dialog.getTextEditor ("name")->setText (utf8 (name));
        dialog.triggerButtonClick (utf8 ("Сохранить"));
        // The next round's command would be refused while this dialog is still open.
        ASSERT_TRUE (waitUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }

    EXPECT_TRUE (main.shows ("Компоновка создана"));
    EXPECT_FALSE (main.shows ("Компоновка не сохранена"));
}

TEST (LevelMeter, ColoursItsZonesAndMarks)
{
    const juce::Colour red (0xffff626e);
    // The scale is even, from -60 dB at x = 0 to 0 dB at x = 100, so -30 dB ends at 50: pixel 49
    // is filled and 51 is not. The colour changes at -12 dB (80) and at -3 dB (95). A peak mark
    // lies just left of its level, so the one for -12 dB is looked for at 78. A held clip colours
    // the end red even without a level.
    const struct
    {
        MeterState state;
        int x;
        juce::Colour colour;
    } cases[] {
        { {}, 10, Palette::border },
        { { .levelDb = -30.0f }, 49, Palette::accent },
        { { .levelDb = -30.0f }, 51, Palette::border },
        { { .levelDb = 0.0f }, 79, Palette::accent },
        { { .levelDb = 0.0f }, 81, Palette::warning },
        { { .levelDb = 0.0f }, 96, red },
        { { .peakDb = -12.1f }, 78, Palette::text },
        { { .peakDb = -12.0f }, 78, Palette::warning },
        { { .peakDb = -3.0f }, 93, red },
        { { .clipHoldSeconds = 0.1f }, 96, red },
    };

    for (const auto& c : cases)
    {
        // A fresh, cleared image for each case, so that no pixel of the one before can pass for a
        // result.
        juce::Image image (juce::Image::ARGB, 100, 9, true);
        juce::Graphics g (image);
        paintLevelMeter (g, image.getBounds(), c.state);
        EXPECT_EQ (image.getPixelAt (c.x, 4).toString(), c.colour.toString()) << "case " << &c - cases;
    }
}
} // namespace
} // namespace corvane::test
