/*
 * Wires a second gallery into a window whose close path and detach button meet in one handler.
 */
#include "ui/gallery/GalleryWindow.h"

#include "core/Text.h"

namespace corvane
{
// onClose is declared before gallery, so the exchange takes the owner's callback and leaves the
// window's own in actions before they are moved on.
GalleryWindow::GalleryWindow (juce::LookAndFeel& look, GalleryActions actions)
    : SecondaryWindow (utf8 ("Участники"), look, allButtons, Palette::background),
      onClose (std::exchange (actions.onDetach, [this] { closeButtonPressed(); })),
      gallery (std::move (actions), true)
{
    setContentNonOwned (&gallery, false);
    setResizable (true, false);
    setResizeLimits (680, 480, 3840, 2160);
    setFirstSize (1000, 680);
}

void GalleryWindow::update (const MeetingSession::Snapshot& snapshot, const GalleryView::Self& self)
{
    gallery.update (snapshot, self);
}

void GalleryWindow::closeButtonPressed()
{
    SecondaryWindow::closeButtonPressed();
    juce::NullCheckedInvocation::invoke (onClose);
}
} // namespace corvane
