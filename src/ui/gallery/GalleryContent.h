#pragma once

#include "ui/gallery/GalleryView.h"
#include "ui/gallery/ParticipantTile.h"

#include <vector>

namespace corvane
{
/** What a gallery scrolls: the header and the tiles. GalleryContent.cpp fills it and GalleryLayout.cpp arranges it. */
class GalleryView::Content : public juce::Component
{
public:
    /** The height of the strip, or of the box in the feature column, that the companion gets. */
    static constexpr int companionHeight = 34;

    struct Options
    {
        bool detached = false;
        bool studio = false;
        bool compactStudio = false;
        bool columnWanted = false;
        bool hasCompanion = false;
    };

    Content (GalleryActions, bool inWindow);

    void update (const MeetingSession::Snapshot&, const Self&);

    /** Lays out again when that changes the option. */
    void setOption (bool Options::*, bool value);

    int preferredHeight (int width) const;

    /** Whether, at this size, two people get a column of names beside the picture. */
    bool hasFeatureColumnAt (int width, int height) const;

    /** Empty without that column. */
    juce::Rectangle<int> getFeatureArea() const noexcept { return featureArea; }
    juce::Rectangle<int> getCompanionArea() const noexcept { return companionArea; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setUpLabels();
    void setUpButtons (bool inWindow);
    void showFillState();
    bool updateTiles (const MeetingSession::Snapshot&, const Self&);
    void updateHeader (const MeetingSession::Snapshot&, const Self&);
    void updateFeatureLabels (const Self&);

    /** The user and one other person. */
    bool isDuo() const noexcept { return count == 2 && ownIndex >= 0; }
    /** One tile is the stage, and there is no header. */
    bool isFeatured() const noexcept;
    bool hasTwoHeaderRows (int width) const noexcept;
    ParticipantTile& tile (int index) const { return *tiles[(std::size_t) index]; }
    ParticipantTile& ownTile() const { return tile (ownIndex); }
    ParticipantTile& mainTile() const { return tile (isDuo() ? 1 - ownIndex : 0); }

    void showTiles();
    void layOutHeader (juce::Rectangle<int>& area);
    void layOutRows (juce::Rectangle<int> area);
    void layOutStudioDuo (juce::Rectangle<int> area);
    void layOutGrid (juce::Rectangle<int> area);
    void layOutFeatured (juce::Rectangle<int> area);
    void layOutPictureInPicture (juce::Rectangle<int> area);
    void layOutFeatureColumn (juce::Rectangle<int> column);

    const GalleryActions actions;
    Options options;
    int count = 0;
    int ownIndex = -1;
    juce::Rectangle<int> featureArea, companionArea;

    juce::Label title, subtitle;
    juce::Label columnTitle, peerName, peerRole, ownName, ownCamera;
    juce::TextButton cameraButton, detachButton, fillButton;
    std::vector<std::unique_ptr<ParticipantTile>> tiles;
};
} // namespace corvane
