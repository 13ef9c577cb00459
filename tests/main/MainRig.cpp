/*
 * Drives a real MainComponent for the tests: it finds controls by name in the component tree,
 * operates them, and reads back labels and stored settings. click and perform also wait until the
 * messages posted so far have been handled, so a test can check the result straight away.
 */
#include "MainRig.h"

namespace corvane::test
{
namespace
{
// Lists a parent before its children and leaves out the root itself.
void collect (juce::Component& parent, std::vector<juce::Component*>& all)
{
    for (auto* child : parent.getChildren())
    {
        all.push_back (child);
        collect (*child, all);
    }
}

bool hasName (const juce::Component& component, const juce::String& name)
{
    const auto* button = dynamic_cast<const juce::Button*> (&component);
    return component.getTitle() == name || (button != nullptr && button->getButtonText() == name);
}

// One hidden ancestor is enough to hide a component. The root counts as visible without being
// asked.
bool isVisibleInRoot (const juce::Component& component)
{
    const auto* parent = component.getParentComponent();
    return parent == nullptr || (component.isVisible() && isVisibleInRoot (*parent));
}

void deliverMessages()
{
    // Shared with the callback, which may still run after the wait has timed out and this function
    // has returned.
    const auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    EXPECT_TRUE (waitUntil ([&] { return *delivered; }));
}
} // namespace

std::vector<juce::Component*> descendants (juce::Component& root)
{
    std::vector<juce::Component*> all;
    collect (root, all);
    return all;
}

MainRig::MainRig (const SettingsValues& values, MainEnvironment environment)
{
    // Starts from an empty file, so nothing from an earlier test mixes with the given values. The
    // window is built last, when they are in place.
    settingsFile.deleteFile();
    addSettings (settingsFile, values);
    restart (std::move (environment));
}

void MainRig::restart (MainEnvironment environment)
{
    // The old window has to be gone before the new one is built, so that whatever it saves on
    // closing is there to be read.
    main.reset();
    main = std::make_unique<MainComponent> (false, std::move (environment));
}

juce::String MainRig::stored (juce::StringRef key) const
{
    return readSetting (settingsFile, key);
}

// Several controls may share a name. A visible one wins, otherwise the first in tree order is
// returned, and having none at all is an error.
juce::Component& MainRig::findComponent (const char* name, const std::function<bool (juce::Component&)>& accept) const
{
    auto found = descendants (*main);
    std::erase_if (found, [&] (auto* c) { return ! hasName (*c, utf8 (name)) || ! accept (*c); });

    if (found.empty())
        throw std::runtime_error (std::string ("no control named ") + name);

    const auto visible = std::ranges::find_if (found, [] (auto* c) { return isVisibleInRoot (*c); });
    return visible != found.end() ? **visible : *found.front();
}

bool MainRig::isOnScreen (const char* name) const
{
    return isVisibleInRoot (find<juce::Component> (name));
}

void MainRig::click (const char* name) const
{
    // triggerClick only posts the click, so it has not happened until the messages are delivered.
    find<juce::Button> (name).triggerClick();
    deliverMessages();
}

void MainRig::choose (const char* boxName, int itemId) const
{
    // Notifies synchronously, so the box's listeners have run by the time this returns.
    find<juce::ComboBox> (boxName).setSelectedId (itemId, juce::sendNotificationSync);
}

// Compares only the beginning, so "Подключено: 1" would also match a count of 10.
bool MainRig::shows (const char* textStart) const
{
    return std::ranges::any_of (descendants (*main),
                                [&] (auto* c)
                                {
                                    const auto* label = dynamic_cast<juce::Label*> (c);
                                    return label != nullptr && isVisibleInRoot (*label)
                                           && label->getText().startsWith (utf8 (textStart));
                                });
}

// Told by the button's name alone: during a start it offers to cancel it. Whether the button is
// visible is not asked.
bool MainRig::startsAudio() const
{
    return std::ranges::any_of (
        descendants (*main), [] (auto* c)
        { return dynamic_cast<juce::Button*> (c) != nullptr && hasName (*c, utf8 ("Отменить запуск звука")); });
}

bool MainRig::perform (juce::CommandID id) const
{
    const bool handled = main->perform (juce::ApplicationCommandTarget::InvocationInfo (id));
    deliverMessages();
    return handled;
}

juce::ApplicationCommandInfo MainRig::command (juce::CommandID id) const
{
    juce::ApplicationCommandInfo info (id);
    main->getCommandInfo (id, info);
    return info;
}

} // namespace corvane::test
