/*
 * Describes menu commands as a name, an action and their present state, and builds the text
 * editing commands for whichever editor has the focus. The state is fixed when a command is made,
 * so commands have to be built again to follow a change of focus, selection or button.
 */
#include "main/Command.h"

#include "core/Text.h"

namespace corvane
{
namespace
{
juce::TextEditor* focusedEditor()
{
    // Climbs through the parents because the focus may be on a component inside the editor.
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (c))
            return editor;

    return nullptr;
}
} // namespace

Command::Command (juce::CommandID commandId, juce::String commandName, std::function<void()> commandAction)
    : id (commandId), name (std::move (commandName)), action (std::move (commandAction))
{
}

// Uses the button's text if no name is given. The action holds a reference, so the button must
// outlive the command.
Command::Command (juce::CommandID commandId, juce::Button& button, const juce::String& commandName)
    : Command (commandId, commandName.isNotEmpty() ? commandName : button.getButtonText(),
               [&button] { button.triggerClick(); })
{
    active = button.isEnabled();
}

Command Command::activeIf (bool condition) &&
{
    // Can only narrow: a command made from a disabled button stays inactive even if the condition
    // is true.
    active = active && condition;
    return std::move (*this);
}

Command Command::tickedIf (bool condition) &&
{
    ticked = condition;
    return std::move (*this);
}

Commands textEditingCommands()
{
    namespace Ids = juce::StandardApplicationCommandIDs;

    // May be null, and then all the commands below are inactive. Their actions use the pointer
    // without a test, so an inactive command must not be performed.
    auto* editor = focusedEditor();
    // A read-only editor still allows copying and selecting, but nothing that changes its text.
    const bool editable = editor != nullptr && ! editor->isReadOnly();
    const bool hasSelection = editor != nullptr && ! editor->getHighlightedRegion().isEmpty();

    return {
        Command (Ids::undo, utf8 ("Отменить"), [editor] { editor->undo(); }).activeIf (editable),
        Command (Ids::redo, utf8 ("Повторить"), [editor] { editor->redo(); }).activeIf (editable),
        Command (Ids::cut, utf8 ("Вырезать"), [editor] { editor->cutToClipboard(); })
            .activeIf (editable && hasSelection),
        Command (Ids::copy, utf8 ("Копировать"), [editor] { editor->copyToClipboard(); }).activeIf (hasSelection),
        Command (Ids::paste, utf8 ("Вставить"), [editor] { editor->pasteFromClipboard(); }).activeIf (editable),
        Command (Ids::selectAll, utf8 ("Выделить всё"), [editor] { editor->selectAll(); }).activeIf (editor != nullptr),
    };
}

} // namespace corvane
