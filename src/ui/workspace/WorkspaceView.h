#pragma once

#include "ui/workspace/WorkspaceLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace corvane
{
/** Shows one variant of a `WorkspaceLayout` and lets the user edit it. Message thread only.

    Every panel has a host with a header of tabs and a scrolling canvas. The view owns no panel content: the owner
    attaches its controls to the canvases, and places and paints them through the callbacks. What the user changes
    goes into the layout at once. Headers and dividers can be dragged in edit mode only. */
class WorkspaceView : public juce::Component
{
public:
    /** The layout must outlive the view. */
    explicit WorkspaceView (WorkspaceLayout&);
    ~WorkspaceView() override;

    /** The user changed the layout, which is now worth storing. */
    std::function<void()> onLayoutChanged;
    /** The user chose edit mode in a panel's menu. */
    std::function<void()> onEditRequested;
    /** The floating strip column opened or closed. */
    std::function<void()> onOverlayChanged;
    /** This panel was toggled on, or another was moved to it. */
    std::function<void (WorkspacePanel)> onPanelShown;
    /** A press in this panel's canvas, or a click on the tab of a compact strip. */
    std::function<void (WorkspacePanel)> onPanelClicked;
    /** Paints a canvas, behind the controls. */
    std::function<void (WorkspacePanel, juce::Graphics&)> paintPanel;
    /** Lays out the controls of a canvas with these local bounds. */
    std::function<void (WorkspacePanel, juce::Rectangle<int>)> placePanel;

    //==============================================================================
    juce::Component& canvas (WorkspacePanel);

    /** Adds a component, which stays the caller's, to a canvas and makes it visible. */
    void attach (WorkspacePanel, juce::Component*);

    /** Puts a component, which stays the caller's, into a panel's header. The width is limited to 40..200. */
    void setHeaderAccessory (WorkspacePanel, juce::Component*, int width);

    //==============================================================================
    /** These four take effect with the next `refresh` or resize. */
    void setWide (bool shouldShowWideVariant) noexcept { wide = shouldShowWideVariant; }
    void setInspectorAllowed (bool allowed) noexcept { inspectorAllowed = allowed; }
    void setKeyboardExpanded (bool expanded) noexcept { keyboardExpanded = expanded; }
    /** In overlay mode, meant for small windows, the strips float in a column that can be opened and closed. */
    void setOverlayMode (bool);

    /** Arranges again and repaints. */
    void refresh();

    void setEditing (bool);

    /** Does nothing outside overlay mode or while editing. */
    void setOverlayOpen (bool);

    bool isEditing() const noexcept { return editing; }
    bool isOverlayMode() const noexcept { return overlayMode; }
    bool isOverlayOpen() const noexcept { return overlayOpen; }
    /** While it does, the view uses the Escape key to hide it. */
    bool isMetronomeFloating() const noexcept { return ! geometry.metronomeOverlay.isEmpty(); }

    //==============================================================================
    /** Whether a panel counts as switched on, even if it is behind another tab. */
    bool isPanelShown (WorkspacePanel) const;
    void togglePanel (WorkspacePanel);

    /** Empty unless the panel is on screen. */
    juce::Rectangle<int> hostBounds (WorkspacePanel) const;

    /** Edits: false, with nothing changed, outside edit mode or when the layout refuses. */
    bool movePanel (WorkspacePanel panel, WorkspacePanel target, WorkspaceZone);
    bool dropPanel (WorkspacePanel, juce::Point<int> positionInView);
    bool setSplitRatio (const std::vector<int>& path, double ratio);

    /** Opens the menu that switches each panel on and off. */
    void panelsMenu (juce::Component& anchor);

    //==============================================================================
    /** Self-test: hosts lie inside the view without overlapping, and controls inside their canvases. */
    bool verifyGeometry() const;
    /** Self-test: refreshing does not make any host flicker. */
    bool verifyStableVisibility();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    class Host;
    class Divider;

    struct DropTarget
    {
        WorkspacePanel panel;
        WorkspaceZone zone;
        juce::Rectangle<int> highlight;
    };

    WorkspaceVariant& shownVariant() const { return layout.variant (wide); }
    bool stripsFloat() const noexcept { return overlayMode && ! editing; }

    void placeHosts();
    void placeDividers();
    void commitLayoutChange();
    void activatePanel (WorkspacePanel);
    void updateDropTarget (WorkspacePanel dragged, juce::Point<int>);
    void panelMenu (WorkspacePanel, juce::Component& anchor);
    void performPanelMenuItem (WorkspacePanel, int itemId);

    WorkspaceLayout& layout;
    PerPanel<std::unique_ptr<Host>> hosts;
    std::vector<std::unique_ptr<Divider>> dividers;
    WorkspaceGeometry geometry;
    std::optional<DropTarget> dropTarget;
    SafePointer<juce::Component> focusBeforeMetronome, focusBeforeOverlay;

    bool editing = false;
    bool wide = false;
    bool inspectorAllowed = false;
    bool keyboardExpanded = true;
    bool overlayMode = false;
    bool overlayOpen = false;
};
} // namespace corvane
