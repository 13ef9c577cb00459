/*
 * Renders a component to a PNG file in snapshotFolder, and can first fill the meeting and the
 * gallery with an invented teacher and student. writeSnapshot takes the session's real snapshot,
 * lets one timer tick settle on it, puts the pretended meeting on screen, writes the picture and
 * shows the real state again. An empty snapshotFolder turns writing off, while a folder or stream
 * that fails counts as a failed expectation.
 */
#include "core/Text.h"
#include "main/selftest/LayoutSelfTest.h"
#include "ui/avatars/AvatarImage.h"

namespace corvane
{
namespace
{
constexpr auto teachersAvatar = "grelin", studentsAvatar = "tessel";

/** Stands in for a camera's picture. */
std::shared_ptr<VideoPicture> drawTestPicture()
{
    constexpr int width = 320, height = 180;
    // The pixels start uncleared, so fillAll has to cover the whole picture before anything is
    // read from it.
    const juce::Image image (juce::Image::RGB, width, height, false);
    {
        // The inner scope destroys the graphics context before the pixels are read, so no drawing
        // is still pending in it.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff263846));
        // The square is centred, since (320 - 134) / 2 = 93, and it ends at y 149, where the
        // caption's band of 148 to 172 takes over.
        g.drawImageWithin (avatarImage (teachersAvatar), 93, 15, 134, 134, juce::RectanglePlacement::centred);
        g.setColour (juce::Colour (0xffd5e0e9));
        g.setFont (14.0f);
        g.drawText (utf8 ("Проверка видеокадра · 16:9"), 0, 148, width, 24, juce::Justification::centred, true);
    }

    auto picture = std::make_shared<VideoPicture>();
    picture->width = width;
    picture->height = height;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            // Three bytes per pixel, row after row with no padding: pixel (2, 1) begins at byte
            // (320 + 2) * 3 = 966 of 172,800.
            picture->rgb.insert (picture->rgb.end(), { colour.getRed(), colour.getGreen(), colour.getBlue() });
        }
    }

    return picture;
}

MeetingSession::Participant makeTeacher (std::shared_ptr<VideoPicture> picture)
{
    MeetingSession::Participant teacher;
    teacher.name = utf8 ("Анна");
    teacher.role = "teacher";
    teacher.avatar = teachersAvatar;
    teacher.host = teacher.connected = teacher.sounding = teacher.liveReady = teacher.videoCapable = true;
    // Tested before the move below, which leaves the pointer null.
    teacher.cameraOn = picture != nullptr;
    teacher.picture = std::move (picture);
    return teacher;
}

MeetingSession::Participant makeStudent()
{
    MeetingSession::Participant student;
    student.name = utf8 ("Ученик");
    student.role = "student";
    student.self = student.connected = student.videoCapable = true;
    return student;
}
} // namespace

juce::String LayoutSelfTest::sizeName (Size size)
{
    return juce::String (size.x) + "x" + juce::String (size.y);
}

void LayoutSelfTest::writeSnapshot (const juce::String& name, Scene scene)
{
    if (snapshotFolder == juce::File())
        return;

    // The tick would take a pretended meeting for one that has just ended, and stop the sound.
    const auto real = main.meetingSnapshot = main.meetingSession.snapshot();
    main.timerCallback();

    if (scene.withParticipants)
        showSyntheticParticipants (scene.metronomePlaying);

    writePicture (main, name, scene.scale);

    if (scene.withParticipants)
    {
        // Both calls are needed, because showSyntheticParticipants fed the meeting and the gallery
        // separately.
        showMeeting (real);
        main.updateGallery();
    }
}

void LayoutSelfTest::writePicture (juce::Component& component, const juce::String& name, float scale)
{
    if (snapshotFolder == juce::File())
        return;

    if (snapshotFolder.createDirectory().failed())
        return expect (false);

    juce::FileOutputStream stream (snapshotFolder.getChildFile (name + ".png"));

    // A file stream opens at the end of an existing file, so an older picture has to be rewound
    // and cut to nothing first.
    if (! stream.openedOk() || ! stream.setPosition (0) || stream.truncate().failed())
        return expect (false);

    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const bool encoded = juce::PNGImageFormat().writeImageToStream (image, stream);
    // Flushed before the status is read, since a buffered write can still fail here.
    stream.flush();
    expect (encoded && stream.getStatus().wasOk());
}

void LayoutSelfTest::showSyntheticParticipants (bool metronomePlaying)
{
    const auto picture = main.layoutMode().isCompactStudioActive ? drawTestPicture() : nullptr;
    // Outside the compact studio picture is null and both cameras are off; inside it the student
    // shares the teacher's picture, but only with the keyboard expanded.
    const auto ownPicture = main.keyboardExpandedSetting ? picture : nullptr;
    const auto student = makeStudent();

    auto snapshot = admitted();
    snapshot.current.playing = metronomePlaying;
    snapshot.current.bpm = engine.controls.bpm;
    snapshot.participants = { makeTeacher (picture), student };

    main.galleryView.update (snapshot, { .name = student.name,
                                         .role = student.role,
                                         .picture = ownPicture,
                                         .cameraOn = ownPicture != nullptr,
                                         .avatarId = studentsAvatar });
    showMeeting (snapshot);
}

} // namespace corvane
