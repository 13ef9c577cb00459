/*
 * Puts the shown variant of a layout on screen and feeds the user's edits back into it. Toggles,
 * moves and new ratios change the layout first, then `commitLayoutChange` tells the owner and
 * refreshes. A refresh runs `resized`, which computes the geometry anew and places hosts and
 * dividers from it; painting, drop targets and the self-tests read that last geometry. Hosts and
 * dividers are created once and afterwards only shown, hidden and moved, so attached controls keep
 * their canvas. Strips float only in overlay mode and outside editing.
 */
#include "ui/workspace/WorkspaceView.h"

#include "core/Text.h"
#include "ui/Palette.h"
#include "ui/workspace/WorkspaceDivider.h"
#include "ui/workspace/WorkspaceHost.h"

#include <algorithm>

namespace corvane
{
namespace
{
using enum WorkspacePanel;
using Placement = WorkspaceGeometry::Placement;
using Callback = juce::NullCheckedInvocation;

/** The outer quarters dock; the middle makes a tab. */
WorkspaceZone zoneAt (juce::Rectangle<int> rect, juce::Point<int> point)
{
    const auto offset = point - rect.getPosition();

    // Left and right are tested first, so they win the corners. In a 400 by 200 rectangle the
    // point (50, 10) is in the left quarter and in the top one, and gives left.
    if (offset.x < rect.getWidth() / 4)
        return WorkspaceZone::left;

    if (offset.x > rect.getWidth() * 3 / 4)
        return WorkspaceZone::right;

    if (offset.y < rect.getHeight() / 4)
        return WorkspaceZone::top;

    return offset.y > rect.getHeight() * 3 / 4 ? WorkspaceZone::bottom : WorkspaceZone::tabs;
}

// Works on its own copy of the rectangle: the `removeFrom` calls return the half they cut off. A
// tab drop covers the whole rectangle.
juce::Rectangle<int> partInZone (juce::Rectangle<int> rect, WorkspaceZone zone)
{
    switch (zone)
    {
        case WorkspaceZone::left: return rect.removeFromLeft (rect.getWidth() / 2);
        case WorkspaceZone::right: return rect.removeFromRight (rect.getWidth() / 2);
        case WorkspaceZone::top: return rect.removeFromTop (rect.getHeight() / 2);
        case WorkspaceZone::bottom: return rect.removeFromBottom (rect.getHeight() / 2);
        case WorkspaceZone::tabs: break;
    }

    return rect;
}

void returnFocus (juce::Component::SafePointer<juce::Component>& remembered)
{
    // Forgets the component in the same step, so the focus is handed back once. The safe pointer
    // is null by itself if the component was deleted meanwhile.
    focusIfShowing (std::exchange (remembered, nullptr));
}
} // namespace

WorkspaceView::WorkspaceView (WorkspaceLayout& layoutToShow) : layout (layoutToShow)
{
    // All hosts exist from here on, which is why the rest of the class uses them without null
    // checks.
    for (const auto panel : allWorkspacePanels)
    {
        hosts[panel] = std::make_unique<Host> (*this, panel);
        addAndMakeVisible (*hosts[panel]);
    }

    // A tree has one split fewer than it has leaves.
    while (dividers.size() + 1 < allWorkspacePanels.size())
        addAndMakeVisible (*dividers.emplace_back (std::make_unique<Divider> (*this)));
}

// Defined here, where `Host` and `Divider` are complete types, as their owning pointers need that
// to delete them.
WorkspaceView::~WorkspaceView() = default;

// The panel must be a known one, as it indexes the hosts directly.
juce::Component& WorkspaceView::canvas (WorkspacePanel panel)
{
    return hosts[panel]->getCanvas();
}

void WorkspaceView::attach (WorkspacePanel panel, juce::Component* component)
{
    canvas (panel).addAndMakeVisible (component);
}

void WorkspaceView::setHeaderAccessory (WorkspacePanel panel, juce::Component* component, int width)
{
    hosts[panel]->setAccessory (component, width);
}

//==============================================================================
void WorkspaceView::refresh()
{
    resized();
    repaint();
}

void WorkspaceView::commitLayoutChange()
{
    // The owner hears first, so settings it changes in the callback are already used by the
    // refresh.
    Callback::invoke (onLayoutChanged);
    refresh();
}

// Dropping the target removes a highlight left by an unfinished drag. The refresh is needed
// because floating strips dock while editing.
void WorkspaceView::setEditing (bool shouldEdit)
{
    editing = shouldEdit;
    dropTarget.reset();
    refresh();
}

// Leaving the mode closes the column and forgets the focus, so the next time starts closed. There
// is no refresh here; the caller does it.
void WorkspaceView::setOverlayMode (bool shouldFloat)
{
    overlayMode = shouldFloat;

    if (! overlayMode)
    {
        overlayOpen = false;
        focusBeforeOverlay = nullptr;
    }
}

void WorkspaceView::setOverlayOpen (bool open)
{
    if (! stripsFloat() || open == overlayOpen)
        return;

    overlayOpen = open;

    // Remembered before the refresh and before a strip takes the focus, or there would be nothing
    // useful to return to on closing.
    if (open)
        focusBeforeOverlay = getCurrentlyFocusedComponent();

    refresh();
    Callback::invoke (onOverlayChanged);

    if (! open)
        return returnFocus (focusBeforeOverlay);

    // Must follow the refresh, which puts the floating strips into `geometry`. The first one gets
    // the focus; if all strips are switched off, the focus stays where it was.
    const auto strip = std::ranges::find_if (geometry.placements, [] (const Placement& placement)
                                             { return placement.floating && isStripPanel (placement.active); });

    if (strip != geometry.placements.end())
        hosts[strip->active]->focusOwnTab();
}

//==============================================================================
bool WorkspaceView::isPanelShown (WorkspacePanel panel) const
{
    // The range check guards the index after it.
    if (! isKnownPanel (panel) || ! shownVariant().visible[panel])
        return false;

    // While strips float, the open column stands in for the mixer flag. A strip with its own flag
    // on therefore counts as hidden while the column is closed.
    if (isStripPanel (panel))
        return stripsFloat() ? overlayOpen : shownVariant().mixerVisible;

    return panel != inspector || inspectorAllowed;
}

void WorkspaceView::togglePanel (WorkspacePanel panel)
{
    if (! isKnownPanel (panel))
        return;

    const bool floatingStrip = stripsFloat() && isStripPanel (panel);

    // The strip is switched on but out of sight in the closed column. Opening the column is
    // enough: its flag stays on and nothing is reported as a layout change.
    if (floatingStrip && ! overlayOpen && shownVariant().visible[panel])
        return setOverlayOpen (true);

    // Must be read before the flag is written. It looks at the effective state: a docked strip
    // with its flag on but the mixer hidden counts as not shown, so toggling shows it instead of
    // clearing the flag.
    const bool show = ! isPanelShown (panel);
    shownVariant().visible[panel] = show;

    if (show)
    {
        if (panel == metronome)
            focusBeforeMetronome = getCurrentlyFocusedComponent();

        const bool mixerWasVisible = shownVariant().mixerVisible;
        layout.activate (wide, panel);

        // Opening the floating column says nothing about the mixer of a larger window.
        if (floatingStrip)
        {
            shownVariant().mixerVisible = mixerWasVisible;
            setOverlayOpen (true);
        }

        Callback::invoke (onPanelShown, panel);
    }

    // Comes before the focus changes below, since the metronome's host has to be placed before its
    // button can take the focus, and gone before the focus returns to the earlier component.
    commitLayoutChange();

    if (panel == metronome && show)
        hosts[metronome]->focusCloseButton();
    else if (panel == metronome)
        returnFocus (focusBeforeMetronome);
}

void WorkspaceView::activatePanel (WorkspacePanel panel)
{
    layout.activate (wide, panel);
    commitLayoutChange();
}

juce::Rectangle<int> WorkspaceView::hostBounds (WorkspacePanel panel) const
{
    return isKnownPanel (panel) && hosts[panel]->isVisible() ? hosts[panel]->getBounds() : juce::Rectangle<int>();
}

//==============================================================================
bool WorkspaceView::movePanel (WorkspacePanel panel, WorkspacePanel target, WorkspaceZone zone)
{
    // Edit mode is tested first, so the layout is not touched outside it.
    if (! editing || ! layout.move (wide, panel, target, zone))
        return false;

    Callback::invoke (onPanelShown, target);
    commitLayoutChange();
    return true;
}

bool WorkspaceView::dropPanel (WorkspacePanel panel, juce::Point<int> position)
{
    // Finds the target afresh at the release point, then clears it before the move, so the
    // highlight does not outlive the drag even when the move is refused.
    updateDropTarget (panel, position);
    const auto target = std::exchange (dropTarget, std::nullopt);
    return target.has_value() && movePanel (panel, target->panel, target->zone);
}

void WorkspaceView::updateDropTarget (WorkspacePanel dragged, juce::Point<int> position)
{
    dropTarget.reset();
    // Only a request: painting happens later and sees whatever target is set below, so this one
    // call both erases an old highlight and shows a new one.
    repaint();

    // A group with the dragged panel in front is skipped, so a panel is not offered a place on
    // itself.
    const auto below =
        std::ranges::find_if (geometry.placements, [&] (const Placement& placement)
                              { return placement.rect.contains (position) && placement.active != dragged; });

    if (! editing || below == geometry.placements.end())
        return;

    const auto zone = zoneAt (below->rect, position);
    dropTarget = { below->active, zone, partInZone (below->rect, zone) };
}

bool WorkspaceView::setSplitRatio (const std::vector<int>& path, double ratio)
{
    if (! editing || ! layout.setRatio (wide, path, ratio))
        return false;

    commitLayoutChange();
    return true;
}

//==============================================================================
void WorkspaceView::resized()
{
    // A copy, unlike the reference that `shownVariant` returns. The keyboard state set on it
    // affects this arrangement only and does not reach the stored layout.
    auto variant = shownVariant();
    variant.keyboardExpanded = keyboardExpanded;

    auto allowed = PanelSet::filledWith (true);
    allowed[inspector] = inspectorAllowed;

    geometry = WorkspaceLayout::arrange (variant, getLocalBounds(), allowed, editing, stripsFloat(),
                                         stripsFloat() && overlayOpen);
    placeHosts();
    placeDividers();
}

void WorkspaceView::placeHosts()
{
    // A copy, as the owner may refresh the view while it places its controls.
    auto placements = geometry.placements;

    // The floating metronome is not among the computed placements, so it joins as a last floating
    // one. Being raised last, it ends up above the strip column.
    if (isMetronomeFloating())
        placements.push_back ({ geometry.metronomeOverlay, { metronome }, metronome, true });

    // One host serves a whole tab group: that of the tab in front. Each host gets its final
    // visibility in a single call; hiding all and showing some again would flicker and fail
    // `verifyStableVisibility`.
    for (const auto panel : allWorkspacePanels)
        hosts[panel]->setVisible (std::ranges::count (placements, panel, &Placement::active) > 0);

    for (const auto& placement : placements)
    {
        auto& host = *hosts[placement.active];
        host.show (placement.panels, placement.rect);

        // Raises the host without taking the keyboard focus.
        if (placement.floating)
            host.toFront (false);
    }
}

// Spare dividers are hidden, not deleted: with three bars, the first three of seven are shown.
void WorkspaceView::placeDividers()
{
    for (std::size_t i = 0; i < dividers.size(); ++i)
    {
        dividers[i]->setVisible (i < geometry.bars.size());

        if (i < geometry.bars.size())
            dividers[i]->show (geometry.bars[i]);
    }
}

void WorkspaceView::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    // The floating metronome needs its own test, as it is absent from the placements.
    if (! geometry.placements.empty() || isMetronomeFloating())
        return;

    g.setColour (Palette::mutedText);
    g.drawFittedText (utf8 ("Панели скрыты. Верните их через «Панели / вид»."), getLocalBounds().reduced (20),
                      juce::Justification::centred, 3);
}

// Drawn here because the hosts cover the view and would hide anything `paint` draws under them.
void WorkspaceView::paintOverChildren (juce::Graphics& g)
{
    if (! dropTarget.has_value())
        return;

    g.setColour (Palette::highlight.withAlpha (0.22f));
    g.fillRect (dropTarget->highlight);
    g.setColour (Palette::highlight);
    g.drawRect (dropTarget->highlight, 2);
    g.drawFittedText (utf8 (dropTarget->zone == WorkspaceZone::tabs ? "Вкладка" : "Закрепить здесь"),
                      dropTarget->highlight, juce::Justification::centred, 2);
}

// Each Escape closes one layer, the metronome before the strip column. False lets the key travel
// on to the parent.
bool WorkspaceView::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    if (isMetronomeFloating())
    {
        togglePanel (metronome);
        return true;
    }

    // An open inspector goes first, and that is the owner's to close.
    if (! stripsFloat() || ! overlayOpen || isPanelShown (inspector))
        return false;

    setOverlayOpen (false);
    return true;
}

//==============================================================================
bool WorkspaceView::verifyGeometry() const
{
    // Floating hosts may cover docked ones, so overlaps count only within a layer.
    juce::RectangleList<int> docked, floating;

    for (const auto& placement : geometry.placements)
    {
        auto& layer = placement.floating ? floating : docked;
        const auto bounds = hostBounds (placement.active);

        if (layer.intersectsRectangle (bounds))
            return false;

        layer.addWithoutMerging (bounds);
    }

    return std::ranges::all_of (hosts.values,
                                [this] (const auto& host)
                                {
                                    const auto bounds = host->getBounds();
                                    return ! host->isVisible()
                                           || (! bounds.isEmpty() && getLocalBounds().contains (bounds)
                                               && host->verifyContents());
                                });
}

bool WorkspaceView::verifyStableVisibility()
{
    // Counts real changes only, as JUCE does not report setting the same visibility again. It
    // lives on the stack, so it must be removed from every host before the function returns.
    struct : juce::ComponentListener
    {
        void componentVisibilityChanged (juce::Component&) override { ++changes; }
        int changes = 0;
    } counter;

    for (auto& host : hosts.values)
        host->addComponentListener (&counter);

    for (int i = 0; i < 5; ++i)
        refresh();

    for (auto& host : hosts.values)
        host->removeComponentListener (&counter);

    return counter.changes == 0;
}
} // namespace corvane
