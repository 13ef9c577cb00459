#include "ui/WindowPlacement.h"

namespace corvane
{
namespace
{
constexpr int maxStateLength = 4095;

juce::BorderSize<int> frameOf (const juce::Component& window)
{
    if (const auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}
} // namespace

void restoreWindowPlacement (juce::DocumentWindow& window, const juce::String& state)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (displays.getPrimaryDisplay() == nullptr)
        return;

    if (state.isNotEmpty() && state.length() <= maxStateLength)
        window.restoreWindowStateFromString (state);

    if (window.isFullScreen())
        return;

    const auto frame = frameOf (window);
    const auto outline = frame.addedTo (window.getBounds());
    const auto* display = displays.getDisplayForRect (outline);

    if (display == nullptr || ! display->totalArea.intersects (outline))
        display = displays.getPrimaryDisplay();

    window.setBounds (frame.subtractedFrom (outline.constrainedWithin (display->userArea)));
}

} // namespace corvane
