#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <vector>

namespace corvane::test
{

/** The descendants of this type that a user could see, parents first. */
template <typename Type>
std::vector<Type*> visibleDescendants (juce::Component& root)
{
    std::vector<Type*> found;

    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* match = dynamic_cast<Type*> (child))
            found.push_back (match);

        for (auto* deeper : visibleDescendants<Type> (*child))
            found.push_back (deeper);
    }

    return found;
}

/** The first visible control with this accessible title, button text or label text (in UTF-8), or null. */
template <typename Type = juce::Button>
Type* findControl (juce::Component& root, const char* utf8Name)
{
    const auto name = juce::String::fromUTF8 (utf8Name);

    for (auto* control : visibleDescendants<Type> (root))
    {
        const auto* button = dynamic_cast<juce::Button*> (control);
        const auto* label = dynamic_cast<juce::Label*> (control);

        if (control->getTitle() == name || (button != nullptr && button->getButtonText() == name)
            || (label != nullptr && label->getText() == name))
            return control;
    }

    return nullptr;
}

/** As findControl, but throws when there is none. */
template <typename Type = juce::Button>
Type& control (juce::Component& root, const char* utf8Name)
{
    if (auto* found = findControl<Type> (root, utf8Name))
        return *found;

    throw std::runtime_error (std::string ("No visible control named ") + utf8Name);
}

/** What a user's click does, but at once. */
inline void click (juce::Button& button)
{
    if (button.getClickingTogglesState())
        button.setToggleState (button.getRadioGroupId() != 0 || ! button.getToggleState(), juce::sendNotificationSync);
    else
        button.onClick();
}

/** Paints the component. To look at the results, name a folder in CORVANE_SNAPSHOTS: they go there as PNG files. */
inline juce::Image snapshot (juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds());

    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("CORVANE_SNAPSHOTS", {}); folder.isNotEmpty())
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        juce::File (folder).getChildFile (name + ".png").replaceWithData (png.getData(), png.getDataSize());
    }

    return image;
}

} // namespace corvane::test
