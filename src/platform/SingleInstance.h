#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace corvane::platform
{

/** Keeps a program to one running instance for each user and settings folder, and carries a later start's
    message to it. Only processes of the same user are listened to, or told anything. Message thread only. */
class SingleInstance
{
public:
    using MessageHandler = std::function<void (const juce::String& message)>;

    static constexpr std::size_t maxMessageBytes = 32 * 1024;

    /** Becomes the running instance, or hands `message` to the one there is and returns null.

        While the result lives, the messages of later starts reach `onMessage` through the message loop; those
        that arrive before the loop runs wait for it. A message that is too long arrives empty. An instance that
        is quitting is waited for and succeeded. Where the system allows no arbitration, every start runs. */
    static std::unique_ptr<SingleInstance> claim (const juce::File& settingsFolder, const juce::String& message,
                                                  MessageHandler onMessage);

    virtual ~SingleInstance() = default;
};

} // namespace corvane::platform
