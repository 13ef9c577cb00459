/*
 * Holds the embedded guide to the program: its version, its topics and their order, and the texts
 * that it quotes. It also checks how a guide is split into topics and how the help window shows
 * them. The quotations are looked up in the program's sources, which are read from the source
 * folder when the test runs, so that folder has to be there.
 */
#include "core/BuildInfo.h"
#include "ui/HelpWindow.h"
#include "ui/UiTest.h"

namespace corvane::test
{
namespace
{

// Joins all sources and headers below src into one text. Their order does not matter, as it is
// only searched.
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

    // Each quotation runs from an opening mark to the next closing one. With the marks at 10 and
    // 15, the text is what lies from 11 up to, but not including, 15.
    for (auto start = guide.indexOf (opening); start >= 0; start = guide.indexOf (start + 1, opening))
    {
        const auto quoted = guide.substring (start + 1, guide.indexOf (start, closing));
        // The text must begin a string literal, as only the quotation mark before it is matched,
        // or be the whole heading of a topic. A literal may therefore go on after the quoted
        // words.
        EXPECT_TRUE (source.find (("\"" + quoted).toStdString()) != std::string::npos
                     || guide.contains ("\n## " + quoted + "\n"))
            << quoted;
    }
}

TEST (Guide, HasItsTopicsInOrder)
{
    const char* const titles[] = { "Быстрый старт",
                                   "Моя компоновка",
                                   "Экран во время занятия и строка меню",
                                   "Установка и первый запуск",
                                   "Звуковая карта, гитара и USB-микрофон",
                                   "Наушники, уровни и перегрузка",
                                   "Noise gate и lookahead",
                                   "Автогейн",
                                   "MIDI-клавиатура и Grand Piano",
                                   "Плагины VST3 и гитарные эффекты",
                                   "Звук других программ и всего компьютера",
                                   "Встречи, приглашения и NAT",
                                   "Люди, камеры и аватары",
                                   "Общий метроном и задержка",
                                   "Если что-то не работает",
                                   "Тюнер голоса и гитары",
                                   "Журналы и диагностический пакет",
                                   "Обновление из программы" };
    const auto topics = splitIntoTopics (embeddedGuide());

    // Stops the test on a mismatch, since the loop indexes the titles by the number of topics.
    ASSERT_EQ (topics.size(), std::size (titles));

    for (std::size_t i = 0; i < topics.size(); ++i)
        EXPECT_EQ (topics[i].title, utf8 (titles[i])) << i;
}

TEST (Guide, KeepsEachTopicsLinesAsWrittenAndDropsWhatComesBeforeTheFirst)
{
    // Only two hashes and a space open a topic: "###" and "##not" stay in the body. The spaces
    // around the title and the blank line after it go, while the other lines keep their marks.
    const auto topics = splitIntoTopics ("# Guide 1.2.3\n\nno topic yet\n##  One  \n\n**Loud** words\n- a point\n"
                                         "1. a step\n### not a topic\n##not one either\n## Two\nthe end");

    ASSERT_EQ (topics.size(), 2u);
    EXPECT_EQ (topics[0].title, "One");
    EXPECT_EQ (topics[0].body, "**Loud** words\n- a point\n1. a step\n### not a topic\n##not one either");
    EXPECT_EQ (topics[1].title, "Two");
    EXPECT_EQ (topics[1].body, "the end");
    // Without any heading there are no topics, rather than one that holds everything.
    EXPECT_TRUE (splitIntoTopics ("# Guide\n\nno topics at all\n").empty());
}

using GuideWindow = WindowTest;

TEST_F (GuideWindow, OpensEachTopicAtItsTopAndOffersTheUpdateCheck)
{
    auto checks = 0;
    HelpWindow window (look, [&] { ++checks; });
    auto& topics = control<juce::ComboBox> (window, "Тема руководства");
    auto& text = control<juce::TextEditor> (window, "Текст руководства");
    const auto& viewport = *visibleDescendants<juce::Viewport> (text).front();

    // Small enough for the first topic to need scrolling, which the test relies on.
    window.setSize (640, 420);
    EXPECT_TRUE (window.verifyGuide());
    EXPECT_TRUE (text.getText().startsWith ("Corvane"));

    text.moveCaretToEnd();
    // Makes sure that the view has really left the top; otherwise the check after the change of
    // topic would prove nothing.
    ASSERT_GT (viewport.getViewPositionY(), text.getTopIndent());
    // Notifies synchronously, so the new topic is in place before the next line looks at the view.
    topics.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_LE (viewport.getViewPositionY(), text.getTopIndent());

    click (control (window, "Проверить обновления"));
    EXPECT_EQ (checks, 1);

    // Without a callback there is nothing to run, and the button is not offered.
    HelpWindow plain (look);
    EXPECT_EQ (findControl (plain, "Проверить обновления"), nullptr);
}

TEST_F (UiTest, ASecondaryWindowCanBeCheckedWithoutADisplay)
{
    // The window is built but never presented, so its size and its guide must be ready from the
    // constructor on.
    HelpWindow window (look);

    EXPECT_EQ (window.getLocalBounds(), juce::Rectangle (900, 680));
    EXPECT_TRUE (window.verifyGuide());
}

} // namespace
} // namespace corvane::test
