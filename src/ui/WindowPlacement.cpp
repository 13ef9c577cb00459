#include "ui/WindowPlacement.h"

namespace corvane
{
namespace
{
constexpr int maxStateLength = 4095;

// A window manager frames a window only once it is shown, and one that draws no frames never says so.
constexpr int frameCheckIntervalMs = 50, maxFrameChecks = 400;

std::optional<juce::BorderSize<int>> frameOf (const juce::Component& window)
{
    if (const auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return std::nullopt;
}

/** Leaves the window alone when `outline`, which includes the frame, lies on a display already. */
void keepOnDisplay (juce::Component& window, juce::Rectangle<int> outline, juce::BorderSize<int> frame)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect (outline);

    if (display == nullptr || ! display->totalArea.intersects (outline))
        display = displays.getPrimaryDisplay();

    if (display != nullptr && ! display->userArea.contains (outline))
        window.setBounds (frame.subtractedFrom (outline.constrainedWithin (display->userArea)));
}

/** Keeps a window on a display once its frame is known. Goes by the bounds that were asked for: those that the
    window reports lag behind while it is being framed, and asking for them again would leave it at its smallest
    size. Ends with the window, so that nothing is left waiting when the program quits. */
class FrameWatch final : private juce::Timer, private juce::ComponentListener
{
public:
    static void start (juce::DocumentWindow& window) { new FrameWatch (window); }

private:
    explicit FrameWatch (juce::DocumentWindow& watched) : window (watched), asked (watched.getBounds())
    {
        window.addComponentListener (this);
        startTimer (frameCheckIntervalMs);
    }

    ~FrameWatch() override { window.removeComponentListener (this); }

    void timerCallback() override
    {
        const auto frame = frameOf (window);

        if (! frame && ! window.isFullScreen() && --checksLeft > 0)
            return;

        // The frame takes the corner that was asked for.
        if (frame && ! window.isFullScreen())
            keepOnDisplay (window, frame->addedTo (asked).withPosition (asked.getPosition()), *frame);

        delete this;
    }

    void componentBeingDeleted (juce::Component&) override { delete this; }

    juce::DocumentWindow& window;
    const juce::Rectangle<int> asked;
    int checksLeft = maxFrameChecks;
};
} // namespace

void restoreWindowPlacement (juce::DocumentWindow& window, const juce::String& state)
{
    if (juce::Desktop::getInstance().isHeadless())
        return;

    if (state.isNotEmpty() && state.length() <= maxStateLength)
        window.restoreWindowStateFromString (state);

    if (window.isFullScreen())
        return;

    const auto knownFrame = frameOf (window);
    const auto frame = knownFrame.value_or (juce::BorderSize<int>());
    keepOnDisplay (window, frame.addedTo (window.getBounds()), frame);

    if (! knownFrame)
        FrameWatch::start (window);
}

} // namespace corvane
