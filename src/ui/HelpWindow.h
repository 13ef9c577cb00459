#pragma once

#include "ui/SecondaryWindow.h"

#include <vector>

namespace corvane
{
struct GuideTopic
{
    juce::String title, body;
};

/** Divides a text at its lines that start with "## ". What comes before the first is dropped. */
std::vector<GuideTopic> splitIntoTopics (const juce::String& guide);

/** The text of resources/UserGuide.md. */
juce::String embeddedGuide();

/** Shows the built-in user guide, one topic at a time and as it is written. Message thread only. */
class HelpWindow final : public SecondaryWindow
{
public:
    /** Without `checkUpdates` the window has no update button. */
    explicit HelpWindow (juce::LookAndFeel&, std::function<void()> checkUpdates = {});

    /** Self-test: the guide is there, and every topic opens with a text of its own. Ends on the first topic. */
    bool verifyGuide();

private:
    class Content;
    Content& content;
};
} // namespace corvane
