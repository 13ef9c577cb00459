/*
 * Shows a grid of radio buttons, one for each avatar after row 0 of the table, and a separate
 * button for none. A click passes the id through the callback given to Content, which forwards it
 * to the owner and then hides the window. Marking a selection goes the other way, from the owner
 * to the buttons, without notifications, so it is not taken for a pick.
 */
#include "ui/avatars/AvatarWindow.h"

#include "core/AvatarTable.h"
#include "core/Text.h"
#include "ui/avatars/AvatarImage.h"

namespace corvane
{
class AvatarWindow::Content : public juce::Component
{
public:
    explicit Content (const std::function<void (const juce::String&)>& onPick)
    {
        hint.setText (utf8 ("Аватар виден всем, когда ваша камера выключена"), juce::dontSendNotification);
        addAndMakeVisible (hint);

        for (const auto& row : std::span (AvatarTable).subspan (1))
        {
            auto* button = buttons.add (makeButton (row));
            // The callback is copied into each handler, because the constructor's reference does
            // not outlive the call.
            button->onClick = [button, onPick, id = row.id]
            {
                // A radio button also reports being switched off by its neighbour.
                if (button->getToggleState())
                    onPick (id);
            };
            addAndMakeVisible (button);
        }

        noneButton.setButtonText (utf8 (AvatarTable[0].displayName));
        noneButton.onClick = [onPick] { onPick ({}); };
        addAndMakeVisible (noneButton);

        setSize (800, 570);
    }

    void setSelected (const juce::String& avatarId)
    {
        // Button i belongs to row i + 1, so an id in row 3 marks button 2. Row 0 gives -1, which
        // matches no button and clears them all.
        const int selected = avatarIndex (avatarId.toRawUTF8()) - 1;

        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setToggleState (i == selected, juce::dontSendNotification);
    }

    void paint (juce::Graphics& g) override { g.fillAll (Palette::deepBackground); }

    void resized() override
    {
        constexpr int columns = 4, margin = 20, gap = 4;
        const int cellWidth = (getWidth() - 2 * margin - (columns - 1) * gap) / columns;

        hint.setBounds (margin, 12, getWidth() - 2 * margin, 30);

        // At the initial width of 800 a cell is (800 - 40 - 12) / 4 = 187 wide, so button 5 sits
        // at x 211, y 284. Two rows end at 510, above the button for none at 528.
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds (margin + i % columns * (cellWidth + gap), 50 + i / columns * 234, cellWidth, 226);

        noneButton.setBounds (getWidth() / 2 - 120, 528, 240, 28);
    }

private:
    static std::unique_ptr<juce::DrawableButton> makeButton (const AvatarRow& row)
    {
        auto button =
            std::make_unique<juce::DrawableButton> (utf8 (row.displayName), juce::DrawableButton::ImageAboveTextLabel);
        const juce::DrawableImage picture (avatarImage (row.id));
        // The button keeps its own copy of the drawable, so the local one may go.
        button->setImages (&picture);
        button->setEdgeIndent (6);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
        button->setColour (juce::DrawableButton::backgroundOnColourId, Palette::selected);
        return button;
    }

    juce::Label hint;
    juce::OwnedArray<juce::DrawableButton> buttons;
    juce::TextButton noneButton;
};

AvatarWindow::AvatarWindow (juce::LookAndFeel& look, std::function<void (const juce::String&)> onPick)
    : SecondaryWindow (utf8 ("Выбрать аватар"), look)
{
    content = std::make_unique<Content> (
        [this, onPick = std::move (onPick)] (const juce::String& avatarId)
        {
            juce::NullCheckedInvocation::invoke (onPick, avatarId);
            setVisible (false);
        });

    // The window does not own the content, the unique_ptr does. Passing true fits the window to
    // the content, so the size read on the next line already suits it.
    setContentNonOwned (content.get(), true);
    setFirstSize (getWidth(), getHeight());
}

AvatarWindow::~AvatarWindow() = default;

void AvatarWindow::setSelected (const juce::String& avatarId)
{
    content->setSelected (avatarId);
}
} // namespace corvane
