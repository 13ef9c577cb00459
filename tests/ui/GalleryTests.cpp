/*
 * Checks the gallery's layout, texts, buttons and video painting against exact bounds and pixels.
 * Most tests change the fixture's meeting, user or gallery mode and then call show(), which passes
 * the state on and returns the bounds of the visible tiles for comparison. What the buttons ask
 * for is gathered as text in the fixture. The last test uses a real window and the window manager
 * of the virtual display.
 */
#include "UiTest.h"
#include "core/AvatarTable.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/gallery/ParticipantTile.h"
#include "ui/gallery/PictureImage.h"

namespace corvane::test
{
namespace
{
using Rect = juce::Rectangle<int>;

const juce::Colour videoColour { 0xff3060a0 };

// Fills the picture with three bytes per pixel in the colour of videoColour, so that a single
// pixel of a snapshot tells whether video was painted there.
std::shared_ptr<VideoPicture> makePicture (int width = 320, int height = 180)
{
    auto picture = std::make_shared<VideoPicture> (VideoPicture { .width = width, .height = height });

    for (int i = 0; i < width * height; ++i)
        picture->rgb.insert (picture->rgb.end(), { 0x30, 0x60, 0xa0 });

    return picture;
}

/** The user first; the others differ in everything a tile shows. */
MeetingSession::Snapshot meetingOf (size_t people)
{
    // Nine names, so a meeting can have at most nine people.
    const std::array names { "Анна", "Мария Александровна Петрова", "фёдор", "Лев", "Ли", "Юлия", "Ян", "Зоя", "Ия" };
    MeetingSession::Snapshot meeting { .live = true, .route = "Direct" };

    // Person 1 is the host and teacher and is sounding, 3 is muted though sounding, 4 cannot send
    // video, and 6 is disconnected. Those with odd numbers have an avatar.
    for (size_t i = 0; i < people; ++i)
        meeting.participants.push_back ({ .id = "id" + juce::String (i),
                                          .name = utf8 (names[i]),
                                          .role = i == 1 ? "teacher" : "student",
                                          .avatar = i % 2 == 1 ? AvatarTable[i].id : "",
                                          .self = i == 0,
                                          .host = i == 1,
                                          .connected = i != 6,
                                          .muted = i == 3,
                                          .sounding = i == 1 || i == 3,
                                          .videoCapable = i != 4 });

    return meeting;
}

struct GalleryTest : UiTest
{
    // The bounds come in the order of the participants, whatever the order of the components.
    // Someone without a visible tile is left out, so the result can be shorter than the meeting
    // and its indexes then shift.
    std::vector<Rect> show()
    {
        gallery.update (meeting, self);
        std::vector<Rect> bounds;

        for (const auto& person : meeting.participants)
            for (auto* tile : visibleDescendants<ParticipantTile> (gallery))
                if (tile->getParticipant().id == person.id)
                    bounds.push_back (tile->getBounds());

        return bounds;
    }

    // Only prepares the state; the tiles follow at the next show(), so a test can still change the
    // meeting or the user first.
    void showCompactDuo (int width, int height)
    {
        meeting = meetingOf (2);
        gallery.setStudio (true);
        gallery.setCompactStudio (true);
        gallery.setSize (width, height);
    }

    // Declared before the gallery, whose callbacks write to it, so that it is destroyed after it.
    juce::StringArray requests;
    MeetingSession::Snapshot meeting;
    GalleryView::Self self { .name = utf8 ("Анна"), .role = "student", .cameraAvailable = true, .avatarId = "fiorel" };
    GalleryView gallery { { .onMute = [this] (auto& id, bool muted)
                            { requests.add ((muted ? "mute " : "hear ") + id); },
                            .onShowKeys = [this] (auto& id) { requests.add ("keys " + id); } } };
};
} // namespace

TEST_F (GalleryTest, TheGridMakesPicturesAsLargeAsItCan)
{
    struct Case
    {
        size_t people;
        int width, height;
        Rect lastTile;
    };

    // The bounds fit margins and gaps of 8 and a top of 60. Five people at a width of 1000 take
    // three columns of (984 - 16) / 3 = 322 and two rows of (500 - 8) / 2 = 246, which puts the
    // fifth at x = 8 + 322 + 8 = 338 and y = 60 + 246 + 8 = 314. At a width of 300, two people are
    // stacked instead.
    for (const auto& c : { Case { 1, 1000, 568, { 8, 60, 984, 500 } },
                           { 2, 1000, 568, { 504, 60, 488, 500 } },
                           { 2, 300, 568, { 8, 314, 284, 246 } },
                           { 5, 1000, 568, { 338, 314, 322, 246 } },
                           { 8, 1000, 568, { 338, 398, 322, 161 } },
                           { 9, 1000, 568, { 338, 398, 322, 161 } } })
    {
        meeting = meetingOf (c.people);
        gallery.setSize (c.width, c.height);

        const auto tiles = show();
        // Eight tiles are the most that are shown: a ninth person changes neither the layout nor
        // the number in the heading, which counts tiles.
        ASSERT_EQ (tiles.size(), std::min<size_t> (c.people, 8));
        EXPECT_EQ (tiles.back(), c.lastTile);
        EXPECT_NE (findControl<juce::Label> (gallery, ("Участники · " + std::to_string (tiles.size())).c_str()),
                   nullptr);
        snapshot (gallery, "gallery-" + juce::String (c.people) + "-" + juce::String (c.width));
    }

    // The size is still that of the last case, but a detached gallery shows strips 36 high in
    // place of large tiles.
    meeting = meetingOf (3);
    gallery.setDetached (true);
    EXPECT_EQ (show().back(), Rect (8, 140, 984, 36));
    snapshot (gallery, "gallery-detached");
}

TEST_F (GalleryTest, OutsideAMeetingItPreviewsTheUser)
{
    // With neither a name nor a meeting, the tile falls back to a general word for the user, and
    // there is nobody else to mute.
    self = {};
    show();
    snapshot (gallery, "gallery-preview");

    EXPECT_EQ (control (gallery, "Вы (вы)").getTooltip(),
               utf8 ("Вы (вы) · Показать MIDI-клавиши · Локальный предпросмотр"));
    EXPECT_EQ (findControl (gallery, "Не слышать"), nullptr);
    EXPECT_FALSE (control (gallery, "Включить камеру").isEnabled());

    // While the camera starts, the same tile offers to cancel that, even though no camera is
    // marked as available.
    self.cameraStarting = true;
    show();
    EXPECT_TRUE (control (gallery, "Отменить запуск").isEnabled());
}

TEST_F (GalleryTest, ATilesButtonsActOnWhoeverItShowsNow)
{
    meeting = meetingOf (4);
    meeting.participants[3].rttMs = 12.6;
    show();
    click (control (gallery, "Не слышать"));

    // Removes id1 and id2, so that id3 moves up to second place. A button still bound to the
    // earlier person or position would report the wrong id below.
    meeting.participants.erase (meeting.participants.begin() + 1, meeting.participants.begin() + 3);
    show();
    click (control (gallery, "Слушать"));
    click (control (gallery, "Лев"));

    // The person now shown was muted from the start, so the button asks to hear; the round trip of
    // 12.6 ms is rounded to 13.
    EXPECT_EQ (requests.joinIntoString (", "), "mute id1, hear id3, keys id3");
    EXPECT_EQ (
        control (gallery, "Лев").getTooltip(),
        utf8 ("Лев · Показать MIDI-клавиши · RTT 13 ms · Ожидание часов · Для MIDI требуется обновление клиента"));
}

TEST_F (GalleryTest, VideoIsPaintedAndCountedOnceAndMalformedVideoIsNot)
{
    const auto picture = makePicture();
    picture->counters = std::make_shared<VideoDeliveryCounters>();
    picture->sequence = 5;
    meeting = meetingOf (2);
    meeting.participants[1].picture = picture;

    // Detached, the tiles paint no video, so the frame must not count as presented.
    gallery.setDetached (true);
    show();
    snapshot (gallery, "gallery-video");
    EXPECT_EQ (picture->counters->presentedFrames, 0);

    gallery.setDetached (false);

    // The second pass paints the same picture again, and the counter has to stay at 1.
    for (int paint = 0; paint < 2; ++paint)
    {
        const auto centre = show()[1].getCentre();
        EXPECT_EQ (snapshot (gallery, "gallery-video").getPixelAt (centre.x, centre.y), videoColour);
        EXPECT_EQ (picture->counters->presentedFrames, 1);
    }

    // One byte short of the 320 * 180 * 3 = 172800 that its size calls for.
    const auto truncated = makePicture();
    truncated->rgb.pop_back();

    // The next two are one pixel beyond 1280 in width and 720 in height; the last are an empty
    // picture and a null pointer.
    for (const auto& bad : { truncated, makePicture (1281, 2), makePicture (2, 721), makePicture (0, 0), {} })
        EXPECT_TRUE (pictureToImage (bad).isNull());
}

TEST_F (GalleryTest, ACompactStudioRearrangesAsVideoComesAndGoes)
{
    showCompactDuo (416, 316);
    // The user's own tile comes first in the list, though it lies below the other one.
    EXPECT_EQ (show(), (std::vector<Rect> { { 210, 268, 188, 30 }, { 8, 140, 400, 36 } }));
    EXPECT_EQ (findControl (gallery, "Заполнить"), nullptr);
    snapshot (gallery, "gallery-compact-strips");

    self.picture = meeting.participants[1].picture = makePicture();
    EXPECT_EQ (show(), (std::vector<Rect> { { 18, 18, 148, 83 }, { 8, 8, 400, 300 } }));
    // Fitted to a width of 400, a 16:9 picture is 225 high and leaves bars of about 37 above and
    // below in the tile's 300. The point (250, 25) lies in the upper bar and outside the user's
    // small tile; once the picture fills the tile, it shows video.
    EXPECT_NE (snapshot (gallery, "gallery-compact-fit").getPixelAt (250, 25), videoColour);

    click (control (gallery, "Заполнить"));
    EXPECT_EQ (snapshot (gallery, "gallery-compact-fill").getPixelAt (250, 25), videoColour);

    gallery.setCompactStudio (false);
    gallery.setSize (1000, 568);
    EXPECT_EQ (show(), (std::vector<Rect> { { 786, 70, 196, 144 }, { 8, 60, 984, 500 } }));
    snapshot (gallery, "gallery-studio");
}

TEST_F (GalleryTest, TheCompanionMovesBetweenTheBottomAndTheFeatureColumn)
{
    juce::Component panel, tuner;
    panel.addAndMakeVisible (gallery);
    panel.addAndMakeVisible (tuner);
    // An offset from the panel's corner shows that the companion is placed in the panel's
    // coordinates, while the tiles are measured in the gallery's: x = 13 is 5 + 8.
    gallery.setTopLeftPosition (5, 7);
    gallery.setCompanion (true, &tuner);

    showCompactDuo (999, 600);
    show();
    EXPECT_FALSE (gallery.hasFeatureArea());
    EXPECT_EQ (tuner.getBounds(), Rect (13, 573, 983, 34));

    // One pixel wider brings the feature column. The companion starts at its top, y = 7 + 133 =
    // 140, until a picture 119 high takes that place and pushes it down to 7 + 133 + 119 + 8 =
    // 267.
    showCompactDuo (1000, 600);
    EXPECT_EQ (show().size(), 1u);
    EXPECT_TRUE (gallery.hasFeatureArea());
    EXPECT_EQ (tuner.getBounds(), Rect (775, 140, 212, 34));

    self.picture = makePicture();
    EXPECT_EQ (show().at (0), Rect (770, 133, 212, 119));
    EXPECT_EQ (tuner.getY(), 267);
    snapshot (gallery, "gallery-column");
}

TEST_F (WindowTest, TheGalleryWindowHidesAndReportsBothWaysOfClosing)
{
    int closed = 0;
    // Counts a closing only if the window is already hidden when it reports it.
    GalleryWindow window (look, { .onDetach = [&] { closed += window.isVisible() ? 0 : 1; } });
    window.update (meetingOf (5), {});

    window.present();
    waitUntilListed (window, "_NET_CLIENT_LIST", true);
    EXPECT_EQ (window.getName(), utf8 ("Corvane · Участники"));
    snapshot (window, "gallery-window");
    click (control (window, "В главное окно ↙"));
    EXPECT_EQ (closed, 1);
    // The window manager must have dropped the window before it is presented again, or the next
    // wait could be satisfied by the old listing.
    waitUntilListed (window, "_NET_CLIENT_LIST", false);

    window.present();
    waitUntilListed (window, "_NET_CLIENT_LIST", true);
    ASSERT_TRUE (waitUntil ([&] { return window.getPeer()->isFocused(); }));

    // The window manager ignores the keys until it too has learnt of the focus.
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // Pressed anew at each poll until the second closing is counted.
            display.xdotool ({ "key", "alt+F4" });
            return closed > 1;
        }));
}
} // namespace corvane::test
