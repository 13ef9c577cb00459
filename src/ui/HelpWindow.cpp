/*
 * Shows the embedded user guide in a window, with a box to pick a topic and a read-only editor for
 * its text. The guide is split into topics once, when the content is created. Each choice then
 * passes through the box's change callback, which copies the topic's body into the editor; the
 * self-test takes the same path.
 */
#include "ui/HelpWindow.h"

#include "core/Text.h"
#include "ui/EmbeddedResources.h"

namespace corvane
{
namespace
{
constexpr auto topicMark = "## ";
constexpr int initialWidth = 900, initialHeight = 680;
} // namespace

juce::String embeddedGuide()
{
    const auto bytes = findEmbeddedFile ("UserGuide.md");
    return utf8 ({ reinterpret_cast<const char*> (bytes.data()), bytes.size() });
}

std::vector<GuideTopic> splitIntoTopics (const juce::String& guide)
{
    std::vector<GuideTopic> topics;

    for (const auto& line : juce::StringArray::fromLines (guide))
    {
        // The space in the mark matters: a "### " line does not start with it and stays in the
        // body of its topic.
        if (line.startsWith (topicMark))
            topics.push_back ({ line.fromFirstOccurrenceOf (topicMark, false, false).trim(), {} });
        else if (! topics.empty())
            topics.back().body << line << "\n";
    }

    for (auto& topic : topics)
        topic.body = topic.body.trim();

    return topics;
}

class HelpWindow::Content final : public juce::Component
{
public:
    explicit Content (std::function<void()> checkUpdates)
    {
        addAndMakeVisible (topicBox);
        addAndMakeVisible (editor);
        addChildComponent (updateButton);

        // Must come before the move on the next line, which may leave checkUpdates empty.
        updateButton.setVisible (checkUpdates != nullptr);
        updateButton.onClick = std::move (checkUpdates);
        setUpEditor();

        // Item ids count from 1, because a ComboBox keeps 0 for "nothing selected".
        for (const auto& topic : topics)
            topicBox.addItem (topic.title, topicBox.getNumItems() + 1);

        topicBox.setTitle (utf8 ("Тема руководства"));
        topicBox.onChange = [this] { showSelectedTopic(); };
        // Needs the items and the onChange callback in place, since that callback fills the editor
        // with the first topic.
        select (1);
        // Comes after the button's visibility is settled, because resized() reserves room for the
        // button only when it is visible.
        setSize (initialWidth, initialHeight);
    }

    bool verifyGuide()
    {
        constexpr int minTopics = 10, minTopicLength = 80;

        // The first title is compared literally, so renaming that topic in the guide requires the
        // same change here.
        if (topicBox.getNumItems() < minTopics || topicBox.getItemText (0) != utf8 ("Быстрый старт")
            || ! editor.isReadOnly())
            return false;

        for (int id = 1; id <= topicBox.getNumItems(); ++id)
        {
            select (id);

            // Reads back what the editor really shows. A topic mark inside it would mean that a
            // heading was not split off.
            if (const auto text = editor.getText(); text.trim().length() < minTopicLength || text.contains (topicMark))
                return false;
        }

        select (1);
        return true;
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (18);

        if (updateButton.isVisible())
        {
            updateButton.setBounds (area.removeFromBottom (32));
            area.removeFromBottom (10);
        }

        topicBox.setBounds (area.removeFromTop (34));
        area.removeFromTop (14);
        editor.setBounds (area);
    }

private:
    void setUpEditor()
    {
        editor.setTitle (utf8 ("Текст руководства"));
        editor.setMultiLine (true, true);
        editor.setReadOnly (true);
        editor.setScrollbarsShown (true);
        editor.setFont (16.0f);
        editor.setColour (juce::TextEditor::backgroundColourId, Palette::surface);
        editor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffeaf0f6));
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff293446));
        editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::good);
    }

    // The synchronous notification means that the editor already holds the new text when this
    // returns; verifyGuide relies on that.
    void select (int topicId) { topicBox.setSelectedId (topicId, juce::sendNotificationSync); }

    void showSelectedTopic()
    {
        // With nothing selected the index is -1, which the cast turns into a huge number, so the
        // range check below yields an empty text.
        const auto index = (std::size_t) topicBox.getSelectedItemIndex();

        editor.setText (index < topics.size() ? topics[index].body : juce::String(), false);
        editor.moveCaretToTop (false);
    }

    const std::vector<GuideTopic> topics = splitIntoTopics (embeddedGuide());
    juce::ComboBox topicBox;
    juce::TextEditor editor;
    juce::TextButton updateButton { utf8 ("Проверить обновления") };
};

HelpWindow::HelpWindow (juce::LookAndFeel& look, std::function<void()> checkUpdates)
    : SecondaryWindow (utf8 ("Руководство"), look, allButtons), content (*new Content (std::move (checkUpdates)))
{
    // Hands the content created above to the window, which deletes it; the `content` reference
    // does not own it. The `true` makes the window follow the content's size.
    setContentOwned (&content, true);
    setResizable (true, false);
    setResizeLimits (640, 420, 2200, 1600);
    setFirstSize (initialWidth, initialHeight);
}

bool HelpWindow::verifyGuide()
{
    return content.verifyGuide();
}
} // namespace corvane
