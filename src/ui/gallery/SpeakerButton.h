#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{
/** A participant's mute button: a loudspeaker, crossed out while muted, with its text when there is room. */
class SpeakerButton : public juce::TextButton
{
public:
    SpeakerButton();

    /** Also sets the text and the tooltip. */
    void setMuted (bool);

    void paintButton (juce::Graphics&, bool over, bool down) override;

private:
    void paintIcon (juce::Graphics&) const;

    bool muted = false;
};
} // namespace corvane
