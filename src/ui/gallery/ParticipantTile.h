#pragma once

#include "meeting/MeetingSession.h"
#include "ui/gallery/GalleryActions.h"
#include "ui/gallery/SpeakerButton.h"

namespace corvane
{
/** One participant in a gallery: the camera picture, or else the avatar, or else an initial; the name, the role and
    a mute button. Clicks only call back: the tile changes when the next record says so. */
class ParticipantTile : public juce::Component
{
public:
    using Participant = MeetingSession::Participant;

    struct Mode
    {
        bool row = false;     ///< One line, without a picture.
        bool compact = false; ///< The labels sit on a small card in a corner.
        bool fill = false;    ///< Video is cropped to fill the tile instead of being fitted into it.

        bool operator== (const Mode&) const = default;
    };

    /** The actions must outlive the tile. */
    explicit ParticipantTile (const GalleryActions&);

    /** `picture` is shown in place of the record's own. `inMeeting` is false for the preview outside a meeting. */
    void setParticipant (const Participant&, std::shared_ptr<const VideoPicture> picture, bool inMeeting);
    void setMode (Mode);

    const Participant& getParticipant() const noexcept { return participant; }
    bool hasVideo() const noexcept;

    /** "Преподаватель · Организатор", say. */
    juce::String roleText() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct NameButton : juce::TextButton
    {
        void paintButton (juce::Graphics&, bool over, bool down) override;
    };

    bool isHeard() const noexcept { return participant.sounding && ! participant.muted; }
    juce::String videoStatusText() const;
    juce::String nameTooltip (bool inMeeting) const;
    void refreshLabels();

    void paintPicture (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintInitial (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintLabelBackdrop (juce::Graphics&, juce::Rectangle<int> area) const;
    void layOutRow();
    void layOutLabelBlock();

    Mode mode;
    Participant participant;
    std::shared_ptr<const VideoPicture> picture;
    juce::Image video, avatar; ///< Null in row mode.

    juce::Label roleLabel;
    NameButton nameButton;
    SpeakerButton speakerButton;
};
} // namespace corvane
