#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvane
{
class AudioEngine;

/** The settings page of one source at a time: its noise gate and tuner, if it has them, and its gain, with live
    readings. Changes go straight into the engine and the settings file. Message thread only.

    Sources by index: 0 microphone, 1 instrument, 2 headphones, 3 keys, 4 metronome. */
class ProcessingPanel : public juce::Component
{
public:
    /** Both must outlive the panel. */
    ProcessingPanel (AudioEngine&, juce::PropertiesFile& settings);
    ~ProcessingPanel() override;

    /** Called with the new index when the user or `selectSource` changed the source. */
    std::function<void (int source)> onSourceChanged;

    /** Shows a source, clamped to 0..4, from its top. */
    void selectSource (int source);
    int selectedSource() const;

    /** Self-test: every control lies inside the page, with the advanced controls folded and unfolded. */
    bool verifyFits();

    void resized() override;

private:
    class Content;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;
};
} // namespace corvane
