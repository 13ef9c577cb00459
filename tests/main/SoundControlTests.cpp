#include "MainRig.h"
#include "ui/SteadySlider.h"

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

// The panels scroll, so a slider of the ordinary kind would be moved by a wheel turned to scroll past it.
TEST (Sliders, AllTakeTheWheelOnlyWithTheFocus)
{
    const MainRig main;
    ASSERT_TRUE (main.perform (CommandIds::microphoneProcessing));

    // Every slider inside, hidden or not.
    std::vector<juce::Slider*> sliders;

    for (auto* component : descendants (*main))
        if (auto* slider = dynamic_cast<juce::Slider*> (component))
            sliders.push_back (slider);
    ASSERT_GE (sliders.size(), 15u);

    for (auto* slider : sliders)
        EXPECT_NE (dynamic_cast<SteadySlider*> (slider), nullptr) << slider->getTitle();
}
} // namespace
} // namespace corvane::test
