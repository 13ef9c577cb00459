/*
 * Lets the user move the boundary of one split by turning a pointer position or key press into a
 * ratio for the view. `show` has to run first, as it supplies the split's area, direction and path
 * that everything else works from. The divider does not move itself; it passes the clamped ratio
 * to the view.
 */
#include "ui/workspace/WorkspaceDivider.h"

#include "core/Text.h"
#include "ui/Palette.h"

#include <algorithm>

namespace corvane
{
WorkspaceView::Divider::Divider (WorkspaceView& owner) : view (owner)
{
    setTitle (utf8 ("Разделитель панелей"));
}

void WorkspaceView::Divider::show (const WorkspaceGeometry::SplitBar& bar)
{
    using Cursor = juce::MouseCursor;
    const auto resizeCursor = bar.vertical ? Cursor::UpDownResizeCursor : Cursor::LeftRightResizeCursor;

    split = bar;
    setBounds (bar.bar);
    // Outside edit mode the bar neither takes focus nor catches the mouse, which is why
    // `mouseDrag` needs no mode check.
    setWantsKeyboardFocus (view.editing);
    setInterceptsMouseClicks (view.editing, false);
    setMouseCursor (view.editing ? resizeCursor : Cursor::NormalCursor);
}

void WorkspaceView::Divider::paint (juce::Graphics& g)
{
    if (! view.editing)
        return;

    g.setColour (hasKeyboardFocus (false) ? Palette::highlight : Palette::border);
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 2.0f);
}

void WorkspaceView::Divider::mouseDrag (const juce::MouseEvent& event)
{
    // Measured in the view, because the bar's own coordinates shift as it moves during the drag.
    setRatio (ratioAt (event.getEventRelativeTo (&view).getPosition()));
}

bool WorkspaceView::Divider::keyPressed (const juce::KeyPress& key)
{
    using Key = juce::KeyPress;
    constexpr double step = 0.02;

    if (! view.editing)
        return false;

    if (key.isKeyCode (Key::homeKey))
        setRatio (0.5);
    else if (key.isKeyCode (split.vertical ? Key::upKey : Key::leftKey))
        setRatio (ratioAt (getPosition()) - step);
    else if (key.isKeyCode (split.vertical ? Key::downKey : Key::rightKey))
        setRatio (ratioAt (getPosition()) + step);
    else
        return false;

    return true;
}

double WorkspaceView::Divider::ratioAt (juce::Point<int> position) const
{
    const auto offset = position - split.area.getPosition();
    const int extent = split.vertical ? split.area.getHeight() : split.area.getWidth();
    // The bar's thickness is left out, as it is when the split is arranged: in an area 1006 wide,
    // an offset of 300 gives 0.3. The lower limit prevents a division by zero.
    return (double) (split.vertical ? offset.y : offset.x) / std::max (extent - WorkspaceGeometry::barThickness, 1);
}

void WorkspaceView::Divider::setRatio (double ratio)
{
    view.setSplitRatio (split.path, std::clamp (ratio, WorkspaceNode::minRatio, WorkspaceNode::maxRatio));
}
} // namespace corvane
