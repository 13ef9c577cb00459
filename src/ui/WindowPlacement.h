#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane
{

/** Puts a window where `juce::ResizableWindow::getWindowStateAsString` once found it, then moves and shrinks it
    until all of it, frame included, lies on a display: the one it was on may be gone or smaller by now.
    An empty or absurdly long state leaves only that second step, which is repeated as soon as the frame of a
    new window is known. */
void restoreWindowPlacement (juce::DocumentWindow&, const juce::String& state);

} // namespace corvane
