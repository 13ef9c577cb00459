#include "core/BuildInfo.h"
#include "ui/HelpWindow.h"
#include "ui/UiTest.h"

namespace corvane::test
{
namespace
{

std::string programSource()
{
    std::string source;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (CORVANE_SOURCE_DIR "/src"), true, "*.cpp;*.h"))
        source += entry.getFile().loadFileAsString().toStdString();

    return source;
}

TEST (Guide, QuotesOnlyItsOwnTopicsAndTextsThatTheProgramHas)
{
    const auto guide = embeddedGuide();
    const auto source = programSource();
    const auto opening = utf8 ("«"), closing = utf8 ("»");

    EXPECT_TRUE (guide.upToFirstOccurrenceOf ("\n", false, false).endsWith (build::version));
    EXPECT_EQ (splitIntoTopics (guide).size(), 18u);

    for (auto start = guide.indexOf (opening); start >= 0; start = guide.indexOf (start + 1, opening))
    {
        const auto quoted = guide.substring (start + 1, guide.indexOf (start, closing));
        EXPECT_TRUE (source.find (("\"" + quoted).toStdString()) != std::string::npos
                     || guide.contains ("\n## " + quoted + "\n"))
            << quoted;
    }
}

using GuideWindow = WindowTest;

TEST_F (GuideWindow, OpensEachTopicAtItsTopAndOffersTheUpdateCheck)
{
    auto checks = 0;
    HelpWindow window (look, [&] { ++checks; });
    auto& topics = control<juce::ComboBox> (window, "Тема руководства");
    auto& text = control<juce::TextEditor> (window, "Текст руководства");
    const auto& viewport = *visibleDescendants<juce::Viewport> (text).front();

    window.setSize (640, 420);
    EXPECT_TRUE (window.verifyGuide());
    EXPECT_TRUE (text.getText().startsWith ("Corvane"));

    text.moveCaretToEnd();
    ASSERT_GT (viewport.getViewPositionY(), text.getTopIndent());
    topics.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_LE (viewport.getViewPositionY(), text.getTopIndent());

    click (control (window, "Проверить обновления"));
    EXPECT_EQ (checks, 1);

    HelpWindow plain (look);
    EXPECT_EQ (findControl (plain, "Проверить обновления"), nullptr);
}

TEST_F (UiTest, ASecondaryWindowCanBeCheckedWithoutADisplay)
{
    HelpWindow window (look);

    EXPECT_EQ (window.getLocalBounds(), juce::Rectangle (900, 680));
    EXPECT_TRUE (window.verifyGuide());
}

} // namespace
} // namespace corvane::test
