/*
 * Puts the content into a vertically scrolling viewport and finds room for a companion component
 * beside it. Updates and option changes go to the content first and then through resized(), since
 * they can alter its preferred height or bring the feature column in or out.
 */
#include "ui/gallery/GalleryView.h"

#include "ui/gallery/GalleryContent.h"

#include <algorithm>

namespace corvane
{
GalleryView::GalleryView (GalleryActions actions, bool inWindow)
    : content (std::make_unique<Content> (std::move (actions), inWindow))
{
    viewport.setScrollBarsShown (true, false);
    // False leaves ownership with the unique_ptr.
    viewport.setViewedComponent (content.get(), false);
    addAndMakeVisible (viewport);
    setSize (1000, 680);
}

GalleryView::~GalleryView() = default;

void GalleryView::update (const MeetingSession::Snapshot& snapshot, const Self& self)
{
    content->update (snapshot, self);
    resized();
}

void GalleryView::setDetached (bool detached)
{
    content->setOption (&Content::Options::detached, detached);
    resized();
}

void GalleryView::setStudio (bool studio)
{
    content->setOption (&Content::Options::studio, studio);
    resized();
}

void GalleryView::setCompactStudio (bool compactStudio)
{
    content->setOption (&Content::Options::compactStudio, compactStudio);
    resized();
}

void GalleryView::setCompanion (bool columnWanted, juce::Component* newCompanion)
{
    companion = newCompanion;
    content->setOption (&Content::Options::columnWanted, columnWanted);
    content->setOption (&Content::Options::hasCompanion, newCompanion != nullptr);
    resized();
}

bool GalleryView::hasFeatureArea() const
{
    return ! content->getFeatureArea().isEmpty();
}

void GalleryView::resized()
{
    auto area = getLocalBounds();
    // The companion is placed in the parent's coordinates, hence the added getPosition() below, so
    // it is moved only while it shares this view's parent.
    const bool placesCompanion = companion != nullptr && companion->getParentComponent() == getParentComponent();
    // The content reaches the same answer from its own size: a column needs a height of 260, the
    // featured view prefers 112, so nothing scrolls and both sizes are equal.
    const bool inColumn = content->hasFeatureColumnAt (getWidth(), getHeight());

    if (placesCompanion && ! inColumn)
        companion->setBounds (area.removeFromBottom (Content::companionHeight).reduced (8, 0) + getPosition());

    viewport.setBounds (area);

    const bool scrolls = content->preferredHeight (area.getWidth()) > area.getHeight();
    // The scroll bar narrows the content, which can cost a column of tiles and add a row, so the
    // height is asked for again at the final width.
    const int width = area.getWidth() - (scrolls ? viewport.getScrollBarThickness() : 0);
    content->setSize (width, std::max (content->preferredHeight (width), area.getHeight()));

    // Has to follow the sizing above, because the content's layout sets this area.
    if (placesCompanion && inColumn)
        companion->setBounds (content->getCompanionArea() + getPosition());

    if (placesCompanion)
        companion->toFront (false);
}
} // namespace corvane
