#pragma once

#include "ui/SecondaryWindow.h"

#include <functional>

namespace corvane
{
/** Lets the user pick one of the built-in avatars, or none. A pick hides the window. */
class AvatarWindow : public SecondaryWindow
{
public:
    /** `onPick` receives the avatar's id, or an empty text for none. */
    AvatarWindow (juce::LookAndFeel&, std::function<void (const juce::String& avatarId)> onPick);
    ~AvatarWindow() override;

    /** Marks this avatar's button, and none for an empty or unknown id. Does not call back. */
    void setSelected (const juce::String& avatarId);

private:
    class Content;
    std::unique_ptr<Content> content;
};
} // namespace corvane
