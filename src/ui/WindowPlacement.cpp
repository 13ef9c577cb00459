#include "ui/WindowPlacement.h"

namespace corvane
{
namespace
{
constexpr int maxStateLength = 4095;

// A window manager frames a window only once it is shown, and one that draws no frames never says so.
constexpr int frameCheckIntervalMs = 50, maxFrameChecks = 100;

void keepOnDisplay (juce::Component::SafePointer<juce::DocumentWindow> window, int checksLeft)
{
    if (window == nullptr || window->isFullScreen())
        return;

    const auto* peer = window->getPeer();
    const auto knownFrame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    const auto frame = knownFrame ? *knownFrame : juce::BorderSize<int>();
    const auto outline = frame.addedTo (window->getBounds());

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (outline);

    if (display == nullptr || ! display->totalArea.intersects (outline))
        display = displays.getPrimaryDisplay();

    if (display != nullptr && (knownFrame || checksLeft == maxFrameChecks))
        window->setBounds (frame.subtractedFrom (outline.constrainedWithin (display->userArea)));

    if (! knownFrame && checksLeft > 0)
        juce::Timer::callAfterDelay (frameCheckIntervalMs, [=] { keepOnDisplay (window, checksLeft - 1); });
}
} // namespace

void restoreWindowPlacement (juce::DocumentWindow& window, const juce::String& state)
{
    if (juce::Desktop::getInstance().isHeadless())
        return;

    if (state.isNotEmpty() && state.length() <= maxStateLength)
        window.restoreWindowStateFromString (state);

    keepOnDisplay (&window, maxFrameChecks);
}

} // namespace corvane
