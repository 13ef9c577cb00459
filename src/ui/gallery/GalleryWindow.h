#pragma once

#include "ui/SecondaryWindow.h"
#include "ui/gallery/GalleryView.h"

namespace corvane
{
/** A gallery in a resizable window of its own. */
class GalleryWindow : public SecondaryWindow
{
public:
    /** Closing the window and its "back to the main window" button both hide it and then call `onDetach`. */
    GalleryWindow (juce::LookAndFeel&, GalleryActions);

    void update (const MeetingSession::Snapshot&, const GalleryView::Self&);

    void closeButtonPressed() override;

private:
    std::function<void()> onClose;
    GalleryView gallery;
};
} // namespace corvane
