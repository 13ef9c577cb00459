#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane
{

/** A window around a plug-in's own editor, or around a generic one when it has none.
    Closing only hides it. It must go before the plug-in does. */
class PluginEditorWindow final : public juce::DocumentWindow
{
public:
    explicit PluginEditorWindow (juce::AudioProcessor&);

    void closeButtonPressed() override { setVisible (false); }
};

} // namespace corvane
