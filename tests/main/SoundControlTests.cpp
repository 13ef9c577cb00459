#include "MainRig.h"

namespace corvane::test
{
namespace
{
/** As a user types into a slider's value box and presses Return. */
void type (juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->showEditor();
            box->getCurrentTextEditor()->setText (text, false);
            return box->hideEditor (false);
        }

    FAIL() << "no value box";
}

TEST (GainBoxes, KeepTheGainWhenTheTextIsNoNumber)
{
    const struct
    {
        const char* typed;
        double expected;
    } cases[] {
        { "-abc", 12.0 },    { "", 12.0 },  { "dB", 12.0 },         { "1e", 12.0 }, { "-6,5", -6.5 },
        { "-6.5 dB", -6.5 }, { "+3", 3.0 }, { "  -60 db ", -60.0 }, { "20", 12.0 },
    };

    const MainRig main ({ { "masterGainDb", "12" } });
    auto& headphones = main.find<juce::Slider> ("Общая громкость выхода");

    for (const auto& c : cases)
    {
        headphones.setValue (12.0, juce::sendNotificationSync);
        type (headphones, utf8 (c.typed));
        EXPECT_EQ (headphones.getValue(), c.expected) << c.typed;
    }
}
} // namespace
} // namespace corvane::test
