/*
 * Checks how a format is picked from a device's rates and buffer sizes, and how combo boxes keep a
 * choice that is gone.
 */
#include "core/Text.h"
#include "main/DeviceLists.h"
#include "main/MeetingFormat.h"

#include <gtest/gtest.h>

namespace corvane
{

TEST (MeetingFormat, PrefersTheNetworksRateAndAShortBuffer)
{
    // The results are indexes. Here 48000 and 512 are taken; below, 1024 gives way to 64, and -1
    // means that nothing fits.
    EXPECT_EQ (chooseMeetingFormat ({ 44100.0, 48000.0 }, { 64, 256, 512 }, 2), (MeetingFormat { 1, 2 }));
    EXPECT_EQ (chooseMeetingFormat ({ 96000.0, 44100.0 }, { 32, 64, 192, 1024 }, 3), (MeetingFormat { 1, 1 }));
    EXPECT_EQ (chooseMeetingFormat ({ 96000.0, 88200.0 }, { 1024, 2048 }, -1), (MeetingFormat { -1, -1 }));
}

TEST (DeviceLists, AChoiceThatHasDisappearedStaysSelected)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::ComboBox box;

    addAndSelect (box, { "Built-in", "HDMI" }, "USB", 1);
    EXPECT_EQ (box.getText(), "USB");

    // Id 5 stands for index 3, shown as channel 4, so it becomes "In 4" once four channels exist.
    fillChannelBox (box, { "In 1", "In 2" }, 5);
    EXPECT_EQ (box.getText(), utf8 ("Канал 4 · недоступен"));
    EXPECT_FALSE (box.isItemEnabled (5));

    fillChannelBox (box, { "In 1", "In 2", "In 3", "In 4" }, box.getSelectedId());
    EXPECT_EQ (box.getText(), "In 4");
    EXPECT_EQ (chosenIndex (box), 3);
}

} // namespace corvane
