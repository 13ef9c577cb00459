#pragma once

#include "ui/workspace/WorkspaceView.h"

namespace corvane
{
/** The bar of a split. In edit mode it is moved with the mouse or the arrow keys; otherwise it is just a gap. */
class WorkspaceView::Divider : public juce::Component
{
public:
    explicit Divider (WorkspaceView&);

    void show (const WorkspaceGeometry::SplitBar&);

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    double ratioAt (juce::Point<int> positionInView) const;
    void setRatio (double);

    WorkspaceView& view;
    WorkspaceGeometry::SplitBar split;
};
} // namespace corvane
