/*
 * Keeps the gallery's state and fills the header, the tiles and the labels of the feature column
 * from each meeting snapshot. An update goes to the tiles first, because that sets the count and
 * the user's own index, on which the header and labels rely. A new layout follows only when one of
 * these changed, or when video came or went in the featured view; option changes and the fill
 * button trigger theirs directly.
 */
#include "ui/gallery/GalleryContent.h"

#include "core/Text.h"
#include "ui/Palette.h"

#include <algorithm>

namespace corvane
{
namespace
{
using Participant = MeetingSession::Participant;

// The user as a lone participant, for a snapshot without any. Being marked as self, the record
// then gets its camera state, avatar and picture in updateTiles like any other own entry.
Participant previewOf (const GalleryView::Self& self)
{
    return { .name = self.name.isNotEmpty() ? self.name : utf8 ("Вы"),
             .role = self.role,
             .self = true,
             .connected = true,
             .liveReady = true,
             .videoCapable = true };
}

void show (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}
} // namespace

GalleryView::Content::Content (GalleryActions galleryActions, bool inWindow) : actions (std::move (galleryActions))
{
    setUpLabels();
    setUpButtons (inWindow);

    // All tiles exist from the start and stay hidden until a layout shows them, so an update never
    // has to create or remove components.
    while (tiles.size() < MeetingSession::maxParticipants)
        addChildComponent (*tiles.emplace_back (std::make_unique<ParticipantTile> (actions)));
}

void GalleryView::Content::setUpLabels()
{
    title.setFont ({ 21.0f, juce::Font::bold });
    columnTitle.setFont ({ 14.0f, juce::Font::bold });
    show (columnTitle, utf8 ("Участники · 2"));

    for (auto* label : { &subtitle, &peerRole, &ownCamera })
    {
        label->setFont (12.0f);
        label->setColour (juce::Label::textColourId, Palette::secondaryText);
    }

    addAndMakeVisible (title);
    addAndMakeVisible (subtitle);

    for (auto* label : { &columnTitle, &peerName, &peerRole, &ownName, &ownCamera })
    {
        label->setBorderSize ({});
        // A long name is cut short rather than squeezed. These labels start hidden, and resized()
        // shows them only with the feature column.
        label->setMinimumHorizontalScale (1.0f);
        addChildComponent (label);
    }
}

void GalleryView::Content::setUpButtons (bool inWindow)
{
    cameraButton.setTooltip (
        utf8 ("Камера передаётся во встречу. Закрытие галереи не выключает её; используйте эту кнопку."));
    cameraButton.onClick = actions.onCamera;
    addAndMakeVisible (cameraButton);

    detachButton.setButtonText (utf8 (inWindow ? "В главное окно ↙" : "Отдельное окно ↗"));
    detachButton.setTooltip (
        utf8 (inWindow ? "Вернуть участников в сохранённую компоновку. Камера и встреча продолжают работать."
                       : "Та же галерея в отдельном окне. Открытие окна не включает вашу камеру."));
    detachButton.onClick = actions.onDetach;
    addChildComponent (detachButton);
    // This visibility is also state: the layout code reads it to choose the header's rows and to
    // rule out the featured view.
    detachButton.setVisible (actions.onDetach != nullptr);

    fillButton.setClickingTogglesState (true);
    // The toggle state has already changed when this runs. The caption names what the next click
    // will do, and the new layout hands the state to the stage tile.
    fillButton.onClick = [this]
    {
        showFillState();
        resized();
    };
    showFillState();
    addChildComponent (fillButton);
}

void GalleryView::Content::showFillState()
{
    const bool filling = fillButton.getToggleState();
    fillButton.setButtonText (utf8 (filling ? "Вписать" : "Заполнить"));
    fillButton.setTooltip (utf8 (filling ? "Показать весь видеокадр" : "Заполнить сцену видео с обрезкой краёв"));
}

void GalleryView::Content::setOption (bool Options::*option, bool value)
{
    if (std::exchange (options.*option, value) != value)
        resized();
}

void GalleryView::Content::update (const MeetingSession::Snapshot& snapshot, const Self& self)
{
    const bool needsLayout = updateTiles (snapshot, self);
    updateHeader (snapshot, self);

    // The labels read both tiles, and without the user in the list ownTile() would index with -1.
    if (isDuo())
        updateFeatureLabels (self);

    if (needsLayout)
        resized();
}

/** True when the tiles have to be laid out again. */
bool GalleryView::Content::updateTiles (const MeetingSession::Snapshot& snapshot, const Self& self)
{
    auto people = snapshot.participants.empty() ? std::vector { previewOf (self) } : snapshot.participants;
    // Counted before the resize pads the list: two people and six tiles give 2, and the other four
    // tiles receive empty records.
    const int newCount = (int) std::min (people.size(), tiles.size());
    people.resize (tiles.size()); // Spare tiles get an empty record, so that they let go of their pictures.

    int newOwnIndex = -1;
    bool videoCameOrWent = false;

    for (int i = 0; auto& person : people)
    {
        // For the user's own entry the local camera state, avatar and picture replace what the
        // snapshot says. If several entries are marked as self, the first sets the index.
        if (person.self)
        {
            person.cameraOn = self.cameraOn;
            person.avatar = self.avatarId;
            newOwnIndex = newOwnIndex < 0 ? i : newOwnIndex;
        }

        auto& personTile = tile (i++);
        const bool hadVideo = personTile.hasVideo();
        personTile.setParticipant (person, person.self ? self.picture : person.picture, snapshot.live);
        videoCameOrWent |= personTile.hasVideo() != hadVideo;
    }

    const bool peopleChanged = count != newCount || ownIndex != newOwnIndex;
    count = newCount;
    ownIndex = newOwnIndex;
    // Only the featured view arranges tiles by whether they have video; rows, grid and studio pair
    // ignore it. The test comes after the assignments because isFeatured() reads the new count and
    // index.
    return peopleChanged || (videoCameOrWent && isFeatured());
}

void GalleryView::Content::updateHeader (const MeetingSession::Snapshot& snapshot, const Self& self)
{
    show (title, utf8 ("Участники · ") + juce::String (count));

    if (options.detached)
        show (subtitle, utf8 ("Видео и аватары — в отдельном окне"));
    else if (snapshot.live)
        show (subtitle, utf8 ("Камеры · ") + (snapshot.route.isEmpty() ? utf8 ("Подключение") : snapshot.route));
    else
        show (subtitle, utf8 ("Предпросмотр · создайте встречу или войдите по ссылке"));

    const auto* cameraText = self.cameraOn ? "Выключить камеру" : "Включить камеру";
    cameraButton.setButtonText (utf8 (self.cameraStarting ? "Отменить запуск" : cameraText));
    // A camera that is on or starting can be stopped even when none is reported available.
    cameraButton.setEnabled (self.cameraOn || self.cameraStarting || self.cameraAvailable);
    cameraButton.setColour (juce::TextButton::buttonColourId, self.cameraOn ? Palette::selected : Palette::border);
}

void GalleryView::Content::updateFeatureLabels (const Self& self)
{
    const auto& peer = mainTile().getParticipant();
    show (peerName, peer.name);
    show (peerRole, peer.connected ? mainTile().roleText() : utf8 ("Подключение…"));
    show (ownName, ownTile().getTitle());

    const auto* cameraText = self.cameraOn ? "Камера включена" : "Камера выключена";
    show (ownCamera, utf8 (self.cameraStarting ? "Камера запускается…" : cameraText));
}

void GalleryView::Content::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    // The area is empty in every layout without the feature column, so no card is drawn there.
    if (featureArea.isEmpty())
        return;

    // Half a pixel inwards, the one-pixel outline falls on whole pixels and stays inside the area.
    const auto card = featureArea.toFloat().reduced (0.5f);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (Palette::border);
    g.drawRoundedRectangle (card, 8.0f, 1.0f);
}
} // namespace corvane
