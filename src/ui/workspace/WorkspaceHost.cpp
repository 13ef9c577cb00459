/*
 * Frames one panel of the workspace: a header with tabs and buttons above a viewport that scrolls
 * the panel's canvas. The view calls `show` with the group and bounds, and `resized` then lays out
 * the header, the viewport and the canvas in that order, each relying on the one before. The
 * canvas draws and positions its contents through the view's callbacks, while tabs and buttons
 * report clicks and drags back to the view. `panel` is the host's own and the front one of its
 * group, whereas `panels` changes with every `show`.
 */
#include "ui/workspace/WorkspaceHost.h"

#include "core/Text.h"
#include "ui/Palette.h"
#include "ui/workspace/PanelLayouts.h"

#include <algorithm>

namespace corvane
{
namespace
{
using enum WorkspacePanel;

constexpr int minTabWidth = 90;
constexpr int dragThresholdPixels = 6;

juce::Colour stripColour (WorkspacePanel strip)
{
    switch (strip)
    {
        case microphone: return Palette::microphoneStrip;
        case instrument: return Palette::instrumentStrip;
        case keys: return Palette::keysStrip;
        default: return Palette::headphonesStrip;
    }
}

juce::String shortTitle (WorkspacePanel panel)
{
    switch (panel)
    {
        case instrument: return utf8 ("Инструмент");
        case keys: return utf8 ("Клавиши");
        case headphones: return utf8 ("Наушники");
        case inspector: return utf8 ("Настройки");
        default: return panelTitle (panel);
    }
}

// A combo box uses id 0 for having no selection, so the ids start at 1. The box's `onChange`
// subtracts the 1 again.
int tabBoxId (WorkspacePanel panel)
{
    return (int) panel + 1;
}

/** Where a view starting at `start` has to start for the wanted range to be in it. */
int scrollToShow (juce::Range<int> wanted, int start, int length)
{
    // Moves no further than needed: for 250 to 300 in a view of 120 starting at 100 the new start
    // is 180, and a range already in view changes nothing.
    return wanted.getStart() < start ? wanted.getStart() : std::max (start, wanted.getEnd() - length);
}
} // namespace

// Null and components that are not on screen are ignored, so callers need not know whether a tab
// or button is in use at the moment.
void focusIfShowing (juce::Component* component)
{
    if (component != nullptr && component->isShowing())
        component->grabKeyboardFocus();
}

//==============================================================================
class WorkspaceView::Host::Canvas : public juce::Component
{
public:
    explicit Canvas (Host& owner) : host (owner) {}

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::panel);
        // The view's callbacks are optional, and an unset one is skipped.
        juce::NullCheckedInvocation::invoke (host.view.paintPanel, host.panel, g);
    }

    void resized() override
    {
        juce::NullCheckedInvocation::invoke (host.view.placePanel, host.panel, getLocalBounds());
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        juce::NullCheckedInvocation::invoke (host.view.onPanelClicked, host.panel);
    }

    void focusOfChildComponentChanged (FocusChangeType) override
    {
        const auto* focused = getCurrentlyFocusedComponent();

        // Also called when focus leaves a child, and by then the focused component may lie outside
        // the canvas or be null.
        if (! isParentOf (focused))
            return;

        // The focused component can be nested deep in the panel, so its bounds are converted to
        // the canvas coordinates the viewport scrolls in.
        const auto wanted = getLocalArea (focused, focused->getLocalBounds());
        const auto seen = host.viewport.getViewArea();
        host.viewport.setViewPosition (scrollToShow (wanted.getHorizontalRange(), seen.getX(), seen.getWidth()),
                                       scrollToShow (wanted.getVerticalRange(), seen.getY(), seen.getHeight()));
    }

private:
    Host& host;
};

//==============================================================================
class WorkspaceView::Host::Tab : public juce::TextButton
{
public:
    Tab (Host& owner, WorkspacePanel tabPanel) : TextButton (panelTitle (tabPanel)), host (owner), panel (tabPanel)
    {
        setTooltip (panelTitle (panel)
                    + utf8 ("\nВ режиме «Настроить» перетащите заголовок. "
                            "Меню справа позволяет закрепить панель с клавиатуры."));
        setColour (buttonColourId, panel == host.panel ? Palette::controlOn : Palette::border);

        onClick = [this]
        {
            // In a compact strip a click on the title counts as a click on the panel, provided the
            // view listens for those. In all other cases it brings the tab to the front.
            if (host.isCompactStrip() && host.view.onPanelClicked != nullptr)
                host.view.onPanelClicked (panel);
            else
                host.view.activatePanel (panel);
        };
    }

    void paintButton (juce::Graphics& g, bool over, bool down) override
    {
        const auto bounds = getLocalBounds().toFloat();
        // A lone panel is not highlighted, as there is no other tab to tell it from.
        const bool frontOfGroup = host.panels.size() > 1 && panel == host.panel;
        g.setColour (frontOfGroup ? Palette::controlOn : (over || down ? Palette::border : Palette::panel));
        g.fillRoundedRectangle (bounds, 4.0f);

        g.setColour (panel == headphones ? Palette::headphonesStrip : Palette::text);
        g.setFont (juce::Font (host.isCompactStrip() ? 13.0f : 14.0f, juce::Font::bold));
        g.drawText (host.isCompactSingle() ? shortTitle (panel) : getButtonText(), getLocalBounds().reduced (6, 0),
                    juce::Justification::centredLeft);

        if (hasKeyboardFocus (false))
        {
            g.setColour (Palette::highlight);
            g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 1.0f);
        }
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        dragging = false;
        TextButton::mouseDown (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        // Once the threshold is passed the drag stays on, even if the pointer returns to within 6
        // pixels of its start. Outside edit mode the tab remains an ordinary button.
        dragging |= host.view.editing && event.getDistanceFromDragStart() >= dragThresholdPixels;

        if (dragging)
            host.view.updateDropTarget (panel, positionInView (event));
        else
            TextButton::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        // The base class sees the release only if there was no drag; otherwise dropping a panel
        // could also count as a click and activate the tab.
        if (! std::exchange (dragging, false))
            return TextButton::mouseUp (event);

        // The base class saw the press but not this release, so the pressed look has to be cleared
        // by hand.
        setState (buttonNormal);
        host.view.dropPanel (panel, positionInView (event));
    }

private:
    juce::Point<int> positionInView (const juce::MouseEvent& event) const
    {
        return event.getEventRelativeTo (&host.view).getPosition();
    }

    Host& host;
    const WorkspacePanel panel;
    bool dragging = false;
};

//==============================================================================
WorkspaceView::Host::Host (WorkspaceView& owner, WorkspacePanel ownPanel)
    : view (owner), panel (ownPanel), panels { ownPanel }, canvas (std::make_unique<Canvas> (*this))
{
    setTitle (panelTitle (panel));
    // False leaves ownership with the `canvas` pointer; the viewport must not delete it as well.
    viewport.setViewedComponent (canvas.get(), false);
    addAndMakeVisible (viewport);

    // Any panel can join this host's group later, so a tab for each is made up front and the
    // layout merely shows or hides them.
    for (const auto tabPanel : allWorkspacePanels)
    {
        tabs[tabPanel] = std::make_unique<Tab> (*this, tabPanel);
        addChildComponent (*tabs[tabPanel]);
    }

    tabBox.setTitle (utf8 ("Вкладки группы панелей"));
    tabBox.onChange = [this] { view.activatePanel (WorkspacePanel (tabBox.getSelectedId() - 1)); };
    addChildComponent (tabBox);

    menuButton.setButtonText ("...");
    menuButton.setTitle (utf8 ("Меню панели"));
    menuButton.onClick = [this] { view.panelMenu (panel, menuButton); };
    addChildComponent (menuButton);

    // The other hosts never add their close button as a child, so it cannot appear there.
    if (panel == metronome)
    {
        closeButton.setButtonText (utf8 ("×"));
        closeButton.setTitle (utf8 ("Скрыть панель метронома"));
        closeButton.onClick = [this] { view.togglePanel (metronome); };
        addChildComponent (closeButton);
    }
}

// Defined here because destroying the canvas and the tabs needs their complete types, which exist
// only in this file.
WorkspaceView::Host::~Host() = default;

juce::Component& WorkspaceView::Host::getCanvas() noexcept
{
    return *canvas;
}

void WorkspaceView::Host::setAccessory (juce::Component* component, int width)
{
    // The former accessory is detached but not deleted. The new one gets its place at the next
    // `resized`.
    if (accessory != component)
        removeChildComponent (accessory);

    accessory = component;
    accessoryWidth = std::clamp (width, 40, 200);
    addAndMakeVisible (component);
}

void WorkspaceView::Host::show (const std::vector<WorkspacePanel>& group, juce::Rectangle<int> bounds)
{
    panels = group;
    // `setBounds` triggers `resized` only when the size changes, but a new group or mode needs a
    // layout too. Comparing the sizes beforehand makes it run exactly once either way.
    const bool sizeChanges = bounds.getWidth() != getWidth() || bounds.getHeight() != getHeight();
    setBounds (bounds);

    if (! sizeChanges)
        resized();
}

void WorkspaceView::Host::focusOwnTab()
{
    focusIfShowing (tabs[panel].get());
}

void WorkspaceView::Host::focusCloseButton()
{
    focusIfShowing (&closeButton);
}

bool WorkspaceView::Host::verifyContents() const
{
    // Hidden controls pass, while a visible one must have some area and lie fully inside the
    // canvas. A canvas larger than the viewport is fine, since it scrolls.
    const auto fits = [this] (const juce::Component* child)
    {
        const auto bounds = child->getBounds();
        return ! child->isVisible() || (! bounds.isEmpty() && canvas->getLocalBounds().contains (bounds));
    };

    return ! viewport.isVisible()
           || (getLocalBounds().contains (viewport.getBounds()) && std::ranges::all_of (canvas->getChildren(), fits));
}

void WorkspaceView::Host::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (view.editing ? Palette::highlight : Palette::border);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    if (view.shownVariant().studio && isStripPanel (panel))
    {
        g.setColour (stripColour (panel));
        g.fillRoundedRectangle (bounds.withWidth (3.0f).reduced (0.0f, 8.0f), 1.5f);
    }
}

void WorkspaceView::Host::resized()
{
    const int header = headerHeight();
    layOutHeader (header);

    viewport.setVisible (panel != keyboard || view.keyboardExpanded);
    // The header plus these insets are the chrome that `WorkspaceLayout::arrange` allows for, so a
    // change here must be repeated in its constants. A header of 32 costs 36 pixels of height in
    // all.
    viewport.setBounds (getLocalBounds().withTrimmedTop (header).reduced (4, 2));
    layOutCanvas();
}

bool WorkspaceView::Host::isCompactSingle() const
{
    return view.shownVariant().isCompactStudio() && ! view.editing && panels.size() == 1;
}

bool WorkspaceView::Host::isFloatingMetronome() const
{
    return panel == metronome && view.isMetronomeFloating();
}

// The floating metronome is tested first because it needs a header for its close button, even in a
// studio that gives the docked one none. A height of 0 also hides the menu button and the tabs.
int WorkspaceView::Host::headerHeight() const
{
    if (isFloatingMetronome())
        return 24;

    if (panel == metronome && view.shownVariant().studio && ! view.editing && panels.size() == 1)
        return 0;

    if (isCompactSingle() && panel == people)
        return 0;

    return isCompactStrip() || (isCompactSingle() && panel == keyboard) ? 22 : 32;
}

void WorkspaceView::Host::layOutHeader (int height)
{
    auto row = getLocalBounds().withHeight (height).reduced (4, 2);

    // Fills the row from the right. A hidden component uses up no width, so the rest moves into
    // its place, and the tabs get what remains at the end.
    const auto placeAtRight = [&row] (juce::Component& component, bool visible, int width)
    {
        component.setVisible (visible);

        if (visible)
        {
            component.setBounds (row.removeFromRight (width));
            row.removeFromRight (3);
        }
    };

    placeAtRight (closeButton, isFloatingMetronome(), 26);
    placeAtRight (menuButton, height > 0 && ! isFloatingMetronome(), 28);

    if (accessory != nullptr)
    {
        const bool hidden = isCompactStrip() || (panel == keyboard && view.shownVariant().studio);
        const int width = isCompactSingle() && panel == inspector ? 70 : accessoryWidth;
        // Limited to half the remaining row, so that a wide accessory cannot push out the tabs.
        placeAtRight (*accessory, ! hidden, std::min (width, std::max (row.getWidth() / 2, 1)));
    }

    layOutTabs (row);
}

void WorkspaceView::Host::layOutTabs (juce::Rectangle<int> row)
{
    const bool hasHeader = row.getHeight() > 0;
    // `panels` must not be empty here. Four tabs in a row of 320 would get 80 each, below the
    // minimum of 90, so the front tab and a box listing the group replace them.
    const int tabWidth = row.getWidth() / (int) panels.size();
    const bool crowded = panels.size() > 1 && tabWidth < minTabWidth;

    for (const auto tabPanel : allWorkspacePanels)
        tabs[tabPanel]->setVisible (hasHeader
                                    && (crowded ? tabPanel == panel : std::ranges::count (panels, tabPanel) > 0));

    tabBox.setVisible (crowded);

    if (! crowded)
    {
        for (const auto tabPanel : panels)
            tabs[tabPanel]->setBounds (row.removeFromLeft (tabWidth));

        return;
    }

    // The list is rebuilt only when the group has changed, not on every resize.
    if (std::exchange (panelsInTabBox, panels) != panels)
    {
        tabBox.clear (juce::dontSendNotification);

        for (const auto tabPanel : panels)
            tabBox.addItem (panelTitle (tabPanel), tabBoxId (tabPanel));
    }

    // Silent, since a notification would run `onChange` and activate a panel in the middle of the
    // layout.
    tabBox.setSelectedId (tabBoxId (panel), juce::dontSendNotification);
    tabBox.setBounds (row.removeFromRight (std::max (row.getWidth() / 2, 1)));
    tabs[panel]->setBounds (row.withTrimmedRight (2));
}

void WorkspaceView::Host::layOutCanvas()
{
    // One scroll bar can call for the other, and a narrower canvas can be a taller one; three passes settle both.
    const juce::Point<int> full (viewport.getWidth(), viewport.getHeight());
    const int thickness = viewport.getScrollBarThickness();
    auto available = full;

    for (int pass = 0; pass < 3; ++pass)
    {
        const auto preferred = preferredCanvasSize (available.x);
        // A bar takes its thickness from the other direction. With bars of 12, a canvas wanting
        // 320 by 280 in a viewport of 330 by 200 first loses width to 318; that is now too narrow,
        // so the next pass cuts the height to 188.
        available = { full.x - (preferred.y > available.y ? thickness : 0),
                      full.y - (preferred.x > available.x ? thickness : 0) };
    }

    const auto preferred = preferredCanvasSize (available.x);
    const auto before = canvas->getLocalBounds();
    // Never smaller than the visible part, so the canvas background fills the viewport.
    canvas->setSize (std::max (preferred.x, available.x), std::max (preferred.y, available.y));

    // The owner's controls depend on more than the size.
    if (canvas->getLocalBounds() == before)
        canvas->resized();
}

// The height can depend on the width, since a narrower metronome wraps into more rows, so
// `layOutCanvas` asks again after each change. The returned width is the least the panel accepts
// before it scrolls sideways.
juce::Point<int> WorkspaceView::Host::preferredCanvasSize (int availableWidth) const
{
    const auto& variant = view.shownVariant();
    const bool compact = variant.isCompactStudio();

    switch (panel)
    {
        case people: return { 200, 140 };
        // A studio keyboard with at least 540 pixels gets by with a low canvas; a narrower one
        // needs 190, like the keyboard outside a studio.
        case keyboard: return { 300, variant.studio && availableWidth >= 540 ? (compact ? 66 : 100) : 190 };
        case metronome: return { 320, layoutMetronomePanel (availableWidth, variant.studio).height };
        case inspector: return { compact ? 200 : (variant.studio ? 274 : 320), 280 };
        default: break;
    }

    // The strip's height comes from the layout function that also supplies its slots, tuner
    // included.
    const auto strip =
        layoutChannelStrip (availableWidth, variant.compactMixer, panel == headphones,
                            variant.stripHoldsTuner (panel, variant.visible[people]), variant.studio, compact);
    return { compact ? 166 : 224, strip.height };
}
} // namespace corvane
