#pragma once

#include "core/VideoPicture.h"
#include "meeting/MeetingSession.h"
#include "ui/gallery/GalleryActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvane
{
/** The people of the meeting, a tile for each, or the user alone as a preview outside a meeting.
    It has no timer: the owner feeds it through `update`. Message thread only. */
class GalleryView : public juce::Component
{
public:
    /** What the gallery knows of the user besides the meeting's record. */
    struct Self
    {
        juce::String name {};
        juce::String role {};
        std::shared_ptr<const VideoPicture> picture {};
        bool cameraOn = false;
        bool cameraStarting = false;
        bool cameraAvailable = false;
        juce::String avatarId {};
    };

    /** `inWindow` is for the gallery of the separate window, whose detach button leads back to the main one. */
    explicit GalleryView (GalleryActions, bool inWindow = false);
    ~GalleryView() override;

    /** Cheap enough for every tick: a picture is converted only when it is a new one. */
    void update (const MeetingSession::Snapshot&, const Self&);

    /** The separate window shows the pictures, so this gallery lists the people in rows. */
    void setDetached (bool);
    /** With two people, the other one fills the gallery and the user floats in a corner. */
    void setStudio (bool);
    /** Together with `setStudio`: one or two people are shown without the header. */
    void setCompactStudio (bool);

    /** Names a sibling component (null for none) that the gallery places: in a strip at its bottom, or in a column
        beside the picture when that column is wanted and there is room for it. The companion is not owned. */
    void setCompanion (bool columnWanted, juce::Component* companion);

    /** Whether that column is laid out. */
    bool hasFeatureArea() const;

    void resized() override;

private:
    class Content;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;
    SafePointer<juce::Component> companion;
};
} // namespace corvane
