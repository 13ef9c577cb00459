#pragma once

#include "core/Text.h"
#include "main/CommandIds.h"
#include "main/MainComponent.h"
#include "support/SettingsFile.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace corvane::test
{

/** Every component inside the root, at any depth, hidden or not. */
std::vector<juce::Component*> descendants (juce::Component& root);

/** A real `MainComponent`, without a window, worked from outside as a user would: by its controls and commands.
    Controls go by their title or, failing that, by their text; names are UTF-8. */
class MainRig
{
public:
    /** Starts with just these values in the settings file. */
    explicit MainRig (const SettingsValues& = {}, MainEnvironment = {});

    MainComponent& operator*() const { return *main; }
    MainComponent* operator->() const { return main.get(); }

    /** Destroys the component, which saves the settings, and builds a new one. */
    void restart (MainEnvironment = {});
    juce::String stored (juce::StringRef key) const;

    /** The one on screen, if several have the name. Throws when none has. */
    template <typename Control>
    Control& find (const char* name) const
    {
        return dynamic_cast<Control&> (
            findComponent (name, [] (juce::Component& c) { return dynamic_cast<Control*> (&c) != nullptr; }));
    }

    /** It and all its parents are visible. */
    bool isOnScreen (const char* name) const;

    /** Returns when the click has been handled. */
    void click (const char* name) const;
    void choose (const char* boxName, int itemId) const;

    /** Whether some label reads a text that starts like this. */
    bool shows (const char* textStart) const;
    /** A start of local audio waits for its devices, and the audio button offers to cancel it. */
    bool startsAudio() const;

    /** Returns when the command, and any click that it makes, has been handled. */
    bool perform (juce::CommandID) const;
    juce::ApplicationCommandInfo command (juce::CommandID) const;
    bool isActive (juce::CommandID id) const
    {
        return (command (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }
    bool isTicked (juce::CommandID id) const
    {
        return (command (id).flags & juce::ApplicationCommandInfo::isTicked) != 0;
    }

private:
    juce::Component& findComponent (const char* name, const std::function<bool (juce::Component&)>& accept) const;

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File settingsFile = SettingsStorage::forUser().file;
    std::unique_ptr<MainComponent> main;
};

} // namespace corvane::test
