#include "UiTest.h"
#include "ui/OneLineLabel.h"

namespace corvane::test
{
namespace
{
/** The rows of the label's picture that have any text in them. */
juce::Range<int> inkedRows (juce::Component& label)
{
    const auto image = label.createComponentSnapshot (label.getLocalBounds(), false);
    juce::Range<int> rows;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                rows = rows.isEmpty() ? juce::Range (y, y + 1) : rows.getUnionWith (y + 1);
                break;
            }

    return rows;
}

// A connection status in the narrow box at the bottom of the main window: on one line in readable type, and where
// it had to be cut short, whole in the tooltip, before the details that the tooltip gives anyway.
TEST_F (UiTest, AOneLineLabelCutsItsTextOnOneLineAndShowsItWholeInItsTooltip)
{
    const auto details = utf8 ("Ожидание участника\nPOST /api/poll");
    const auto fits = utf8 ("Подключено: 1 · Direct · RTT 0 ms");
    const auto tooLong = utf8 ("Ошибка подключения участника. Остальные соединения сохранены; откройте диагностику.");

    OneLineLabel label;
    label.setFont (juce::Font (12.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (164, 30);

    for (const auto& text : { fits, tooLong })
    {
        label.setText (text, juce::dontSendNotification);
        EXPECT_LT (inkedRows (label).getLength(), 16) << text;
    }

    label.setTooltip (details);
    label.setText (fits, juce::dontSendNotification);
    EXPECT_EQ (label.getTooltip(), details);

    label.setText (tooLong, juce::dontSendNotification);
    EXPECT_EQ (label.getTooltip(), tooLong + "\n" + details);

    label.setTooltip ({});
    EXPECT_EQ (label.getTooltip(), tooLong);

    label.setSize (800, 30);
    EXPECT_EQ (label.getTooltip(), "");
}
} // namespace
} // namespace corvane::test
