#pragma once

#include "ui/workspace/WorkspaceView.h"

namespace corvane
{
/** The frame of one panel: a header with the tabs of its group, a menu and the owner's accessory, above the panel's
    scrolling canvas. Of a tab group only the host of the panel in front is visible. */
class WorkspaceView::Host : public juce::Component
{
public:
    Host (WorkspaceView&, WorkspacePanel);
    ~Host() override;

    juce::Component& getCanvas() noexcept;
    void setAccessory (juce::Component*, int width);

    /** Takes its place as the front of this group and lays itself out, whether or not the bounds changed. */
    void show (const std::vector<WorkspacePanel>& group, juce::Rectangle<int> bounds);

    void focusOwnTab();
    void focusCloseButton();

    /** Self-test: the viewport lies inside the host, and the owner's controls inside the canvas. */
    bool verifyContents() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class Canvas;
    class Tab;

    /** Alone in its group, in a compact studio that is not being edited. */
    bool isCompactSingle() const;
    bool isCompactStrip() const { return isCompactSingle() && isStripPanel (panel); }
    bool isFloatingMetronome() const;

    int headerHeight() const;
    void layOutHeader (int height);
    void layOutTabs (juce::Rectangle<int> row);
    void layOutCanvas();
    juce::Point<int> preferredCanvasSize (int availableWidth) const;

    WorkspaceView& view;
    const WorkspacePanel panel;
    std::vector<WorkspacePanel> panels, panelsInTabBox;

    std::unique_ptr<Canvas> canvas;
    juce::Viewport viewport;
    PerPanel<std::unique_ptr<Tab>> tabs;
    juce::ComboBox tabBox; ///< Stands in for tabs that would be too narrow to read.
    juce::TextButton menuButton, closeButton;
    SafePointer<juce::Component> accessory;
    int accessoryWidth = 150;
};

/** Moves the keyboard focus to a component if it exists and is on screen. */
void focusIfShowing (juce::Component*);
} // namespace corvane
