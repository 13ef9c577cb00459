/*
 * Turns participant records into a painted tile. setParticipant takes in a record and its picture,
 * converts the images that changed and refreshes the labels, and it lays out and repaints the tile
 * only when something that paint uses has changed. setMode rebuilds the same state for another
 * form. The converted images are kept between paints, so painting converts nothing. Row and
 * picture modes have separate layouts, and the layout of the picture mode shares its geometry with
 * the backdrop painted behind the labels.
 */
#include "ui/gallery/ParticipantTile.h"

#include "core/Atomics.h"
#include "core/Text.h"
#include "ui/Palette.h"
#include "ui/avatars/AvatarImage.h"
#include "ui/gallery/PictureImage.h"

#include <algorithm>
#include <tuple>

namespace corvane
{
namespace
{
using Callback = juce::NullCheckedInvocation;

// SpeakerButton draws its text only above 60 pixels, so the narrow width shows the icon alone.
constexpr int narrowSpeakerWidth = 32, wideSpeakerWidth = 116;

/** Counts a picture as displayed, once, however often and in however many galleries it is painted. */
void countAsPresented (const VideoPicture& picture)
{
    // A picture without counters is left uncounted. storeMax decides whether this sequence number
    // is a new highest one, and only then does the frame count go up.
    if (picture.counters != nullptr
        && storeMax (picture.counters->lastPresentedSequence, (std::int64_t) picture.sequence))
        ++picture.counters->presentedFrames;
}
} // namespace

// The text colour is the one that setParticipant sets, which is how the name takes the accent
// colour while the participant is heard.
void ParticipantTile::NameButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    if (over || down || hasKeyboardFocus (false))
    {
        g.setColour (Palette::border.withAlpha (0.7f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }

    g.setColour (findColour (textColourOffId));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawFittedText (getButtonText(), getLocalBounds().reduced (5, 0), juce::Justification::centredLeft, 1, 0.85f);
}

// The handlers are set once and read the participant at the time of the click, so they follow
// later records. They hold the actions by reference. A mute click asks for the opposite of the
// current record: with muted false it sends true.
ParticipantTile::ParticipantTile (const GalleryActions& actions)
{
    setTitle (utf8 ("Участник встречи"));

    roleLabel.setFont (12.0f);
    roleLabel.setColour (juce::Label::textColourId, Palette::secondaryText);
    nameButton.onClick = [this, &actions] { Callback::invoke (actions.onShowKeys, juce::String (participant.id)); };
    speakerButton.onClick = [this, &actions]
    { Callback::invoke (actions.onMute, juce::String (participant.id), ! participant.muted); };

    addAndMakeVisible (roleLabel);
    addAndMakeVisible (nameButton);
    addAndMakeVisible (speakerButton);
}

void ParticipantTile::setParticipant (const Participant& record, std::shared_ptr<const VideoPicture> newPicture,
                                      bool inMeeting)
{
    // The tuple holds copies, so the first result keeps the old values after the members are
    // overwritten. The round-trip time is left out because it appears only in the tooltip.
    const auto painted = [this] {
        return std::tuple (picture, participant.avatar, participant.name, participant.self, isHeard(),
                           videoStatusText());
    };
    const auto paintedBefore = painted();

    // Pictures are compared by pointer, so one that comes again with a later record is not
    // converted again. This has to happen before picture is overwritten below. Row mode skips the
    // work, and setMode catches up when the row is left.
    if (! mode.row && newPicture != picture)
        video = pictureToImage (newPicture);

    if (! mode.row && record.avatar != participant.avatar)
        avatar = avatarImage (record.avatar);

    participant = record;
    picture = std::move (newPicture);
    refreshLabels();

    nameButton.setColour (juce::TextButton::textColourOffId, isHeard() ? Palette::accent : Palette::text);
    // nameTooltip starts with the component title, which refreshLabels has just set, so this has
    // to stay after that call.
    nameButton.setTooltip (nameTooltip (inMeeting));
    speakerButton.setVisible (! participant.self);
    speakerButton.setEnabled (participant.connected);
    speakerButton.setMuted (participant.muted);

    // Records come 25 times a second, and scaling a large avatar that often would be most of an idle program's work.
    if (painted() != paintedBefore)
    {
        // The layout depends on whether this is the user's own tile, which may have changed with
        // the record.
        resized();
        repaint();
    }
}

void ParticipantTile::setMode (Mode newMode)
{
    if (newMode == mode)
        return;

    // A row needs no images and drops them. On the way back they are rebuilt here from the kept
    // picture and record, since setParticipant would see an unchanged pointer and convert nothing.
    if (newMode.row != mode.row)
    {
        video = newMode.row ? juce::Image() : pictureToImage (picture);
        avatar = newMode.row ? juce::Image() : avatarImage (participant.avatar);
    }

    // The new mode is stored after the comparison with the old one and before the labels, whose
    // text depends on it.
    mode = newMode;
    refreshLabels();
    resized();
    repaint();
}

// Asks the received picture and not the converted image, so the answer also holds in row mode,
// where the image is null.
bool ParticipantTile::hasVideo() const noexcept
{
    return isValidPicture (picture.get());
}

//==============================================================================
juce::String ParticipantTile::roleText() const
{
    // Any role other than the two named ones gets the third label.
    const auto& role = participant.role;
    return utf8 (role == "teacher" ? "Преподаватель" : (role == "student" ? "Ученик" : "Музыкант"))
           + utf8 (participant.host ? " · Организатор" : "");
}

// The first reason that applies wins: a remote participant who is not connected is shown as
// connecting even if the record says that the camera is on. The user's own tile skips that check.
juce::String ParticipantTile::videoStatusText() const
{
    if (! participant.self && ! participant.connected)
        return utf8 ("Соединение…");

    if (! participant.videoCapable)
        return utf8 ("Для видео обновите клиент");

    return utf8 (participant.cameraOn ? "Ожидание видео…" : "Камера выключена");
}

// The round-trip time is given for others only. The preview outside a meeting ends before the
// clock and MIDI states.
juce::String ParticipantTile::nameTooltip (bool inMeeting) const
{
    auto tooltip = getTitle() + utf8 (" · Показать MIDI-клавиши");

    if (participant.host)
        tooltip << utf8 (" · Организатор");

    if (! participant.self)
        tooltip << utf8 (" · RTT ") << formatFixed (participant.rttMs, 0) << " ms";

    if (participant.self && ! inMeeting)
        return tooltip + utf8 (" · Локальный предпросмотр");

    return tooltip + utf8 (participant.clockReady ? " · Часы готовы" : " · Ожидание часов")
           + utf8 (participant.liveReady ? "" : " · Для MIDI требуется обновление клиента");
}

void ParticipantTile::refreshLabels()
{
    // A compact row has no picture area to tell why there is no video.
    const auto status = mode.compact && mode.row ? utf8 (" · ") + videoStatusText() : juce::String();

    setTitle (participant.self ? participant.name + utf8 (" (вы)") : participant.name);
    // In a compact row the user's own role label is hidden, so the video status goes on the name
    // button. For the others it goes on the role label. getTitle returns the title set one line
    // above.
    nameButton.setButtonText (mode.compact && participant.self ? utf8 ("Вы") + status : getTitle());
    roleLabel.setText (participant.self ? roleText() : roleText() + status, juce::dontSendNotification);
    roleLabel.setTooltip (roleLabel.getText());
}

//==============================================================================
void ParticipantTile::paint (juce::Graphics& g)
{
    constexpr float corner = 10.0f;
    // The inset is half of the thickest border: a 3 pixel line centred on this edge reaches 1.5
    // pixels outwards and just fits the component.
    const auto card = getLocalBounds().toFloat().reduced (1.5f);

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (card, corner);

    if (! mode.row)
    {
        // Restores the clip region at the end of the block, so that the border below is not cut by
        // the picture's rounded outline.
        const juce::Graphics::ScopedSaveState unclipped (g);
        const auto area = getLocalBounds().reduced (4);

        juce::Path outline;
        outline.addRoundedRectangle (area, 7.0f);
        g.reduceClipRegion (outline);

        paintPicture (g, area);
        paintLabelBackdrop (g, area);
    }

    g.setColour (isHeard() ? Palette::accent : Palette::border);
    g.drawRoundedRectangle (card, corner, isHeard() ? 3.0f : 1.0f);
}

void ParticipantTile::paintPicture (juce::Graphics& g, juce::Rectangle<int> area) const
{
    using Placement = juce::RectanglePlacement;

    // video is made only from picture and replaced along with it, so a valid image means that
    // picture is not null when it is counted below.
    if (video.isValid())
    {
        g.drawImage (video, area.toFloat(), mode.fill ? Placement::fillDestination : Placement::centred);
        countAsPresented (*picture);
    }
    else if (avatar.isValid())
    {
        g.drawImage (avatar, area.toFloat(), Placement::centred);
    }
    else
    {
        // The bottom 50 pixels are kept free for the labels.
        paintInitial (g, area.withTrimmedBottom (50));
    }
}

void ParticipantTile::paintInitial (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // The circle grows with the tile: a height of 100 gives a radius of 18. The limits take over
    // below about 56 and above about 167 pixels. The radius also serves as the font height.
    const float radius = std::clamp (0.18f * (float) area.getHeight(), 10.0f, 30.0f);
    const auto circle = area.toFloat().withSizeKeepingCentre (2 * radius, 2 * radius).translated (0.0f, -12.0f);

    g.setColour (Palette::border);
    g.fillEllipse (circle);
    g.setColour (Palette::text);
    g.setFont (radius);
    g.drawText (participant.name.substring (0, 1).toUpperCase(), circle, juce::Justification::centred);

    // In a lower area there is no room for the status line under the circle.
    if (area.getHeight() > 100)
    {
        g.setColour (Palette::secondaryText);
        g.setFont (12.0f);
        g.drawText (videoStatusText(), area.toFloat().withTop (circle.getBottom() + 8.0f),
                    juce::Justification::centredTop);
    }
}

void ParticipantTile::paintLabelBackdrop (juce::Graphics& g, juce::Rectangle<int> area) const
{
    if (mode.compact)
    {
        // This is the compact block of layOutLabelBlock with 2 pixels more on every side, 42 by
        // 234 around 38 by 230, or 28 by 88 around 24 by 84 for the user. The two sets of numbers
        // have to change together.
        const auto card = getLocalBounds()
                              .reduced (8, 6)
                              .removeFromBottom (participant.self ? 28 : 42)
                              .removeFromLeft (participant.self ? 88 : 234);
        g.setColour (juce::Colour (0xde17171e));
        g.fillRoundedRectangle (card.toFloat(), 5.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xe60c111a));
        g.fillRect (area.removeFromBottom (54));
    }
}

//==============================================================================
void ParticipantTile::resized()
{
    if (mode.row)
        layOutRow();
    else
        layOutLabelBlock();
}

void ParticipantTile::layOutRow()
{
    auto row = getLocalBounds().reduced (8, 3);

    if (! participant.self)
    {
        // The width is measured before the button is taken off. A compact tile 456 wide leaves a
        // row of 440, which still gets the wide button; 116 and a gap of 8 leave 316, so the role
        // label shows with 230 and the name keeps 86.
        const bool tight = mode.compact && row.getWidth() < 440;
        speakerButton.setBounds (row.removeFromRight (tight ? narrowSpeakerWidth : wideSpeakerWidth));
        row.removeFromRight (8);
    }

    roleLabel.setVisible (mode.compact ? row.getWidth() > 250 && ! participant.self : row.getWidth() > 420);

    if (roleLabel.isVisible())
        roleLabel.setBounds (row.removeFromRight (mode.compact ? 230 : 210));

    nameButton.setBounds (row);
}

void ParticipantTile::layOutLabelBlock()
{
    const bool self = participant.self;
    auto block =
        mode.compact
            ? getLocalBounds().reduced (10, 8).removeFromBottom (self ? 24 : 38).removeFromLeft (self ? 84 : 230)
            : getLocalBounds().reduced (8).removeFromBottom (46);
    // The role label gets what is left under the name: 14 pixels of a compact block, 22 of a full
    // one. The user's own compact block is just 24 high, which leaves nothing, so the label is
    // hidden below.
    auto nameLine = block.removeFromTop (24);

    if (! self)
    {
        const bool tight = mode.compact || getWidth() < 300;
        speakerButton.setBounds (nameLine.removeFromRight (tight ? narrowSpeakerWidth : wideSpeakerWidth));
        nameLine.removeFromRight (4);
    }

    nameButton.setBounds (nameLine);
    roleLabel.setVisible (! (mode.compact && self));
    roleLabel.setBounds (block);
}
} // namespace corvane
