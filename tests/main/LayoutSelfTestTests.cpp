/*
 * Runs the layout self-test inside this process on a window with one control that is forced out of
 * place, and checks through a captured log that exactly one checkpoint is reported as failed.
 */
#include "main/MainComponent.h"
#include "main/selftest/Probes.h"
#include "support/VirtualDisplay.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{
// Is the current logger for as long as it lives. It takes itself out at the end, since JUCE keeps
// only a pointer to it.
struct CapturedLog final : juce::Logger
{
    CapturedLog() { setCurrentLogger (this); }
    ~CapturedLog() override { setCurrentLogger (nullptr); }

    void logMessage (const juce::String& line) override { lines.push_back (line.toStdString()); }

    std::vector<std::string> lines;
};

/** A faulty layout: wherever the control is put, it ends up left of its panel. */
struct Misplacer final : juce::ComponentListener
{
    void componentMovedOrResized (juce::Component& control, bool, bool) override
    {
        // Moving the control calls this again, but the second call changes nothing, so the
        // recursion ends there.
        control.setTopLeftPosition (-20, control.getY());
    }
};

TEST (LayoutSelfTest, NamesOnlyTheFirstCheckpointThatAMisplacedControlFails)
{
    using namespace testing;

    const VirtualDisplay display;
    const juce::ScopedJuceInitialiser_GUI gui;
    // Declared before the window, like misplacer, so both are still there while the window is torn
    // down.
    CapturedLog log;
    Misplacer misplacer;
    MainComponent main (true);

    auto* toggle =
        selftest::findFirst<juce::Button> (main, [] (auto& b) { return selftest::reads (b, "Слышать себя"); });
    ASSERT_NE (toggle, nullptr);
    toggle->addComponentListener (&misplacer);

    EXPECT_FALSE (main.verifyLayout ({}));
    EXPECT_THAT (log.lines, Contains ("Studio group bounds: " + toggle->getTitle().toStdString()));
    EXPECT_THAT (log.lines, Contains (StartsWith ("FAIL checkpoint: ")).Times (1));
    EXPECT_THAT (
        log.lines,
        Contains ("FAIL checkpoint: layout bounds and visibility; size=944x568; page=0; panel=-1; processing=-1"));
}
} // namespace
} // namespace corvane::test
