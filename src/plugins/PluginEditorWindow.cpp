#include "plugins/PluginEditorWindow.h"

#include "core/Text.h"

namespace corvane
{
namespace
{

constexpr juce::uint32 backgroundArgb = 0xff161e2a;

} // namespace

PluginEditorWindow::PluginEditorWindow (juce::AudioProcessor& plugin)
    : DocumentWindow (utf8 ("Corvane · ") + plugin.getName(), juce::Colour (backgroundArgb), closeButton)
{
    auto* editor = plugin.createEditorIfNeeded();

    if (editor == nullptr)
        editor = new juce::GenericAudioProcessorEditor (plugin);

    setUsingNativeTitleBar (true);

    // Changing this makes the native window anew, which an editor already embedded in it might not survive.
    setResizable (editor->isResizable(), false);
    setContentOwned (editor, true);
    centreWithSize (getWidth(), getHeight());
}

} // namespace corvane
