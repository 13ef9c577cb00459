#include "platform/WindowEvents.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
extern ::Window juce_messageWindowHandle;
}

namespace corvane::platform
{

void pickUpStrandedWindowEvents()
{
    const auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    // JUCE wakes only for bytes on the socket, but any Xlib call that waits for a reply moves the events before it
    // into Xlib's own queue. One more event, of a kind that JUCE ignores, makes it empty that queue.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x = *juce::X11Symbols::getInstance();

    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return;

    XEvent nudge { .xclient = { .type = ClientMessage, .window = juce::juce_messageWindowHandle, .format = 32 } };
    x.xSendEvent (display, nudge.xclient.window, False, NoEventMask, &nudge);
    x.xFlush (display);
}

} // namespace corvane::platform
