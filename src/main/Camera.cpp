/*
 * Opens and closes the camera, hands its pictures to the meeting and shows them in the preview and
 * the galleries. Each picture passes through a CameraFeed into meetingSession, and updateGallery
 * reads the current one back from there. Opening waits for permission, so cameraStartPending and
 * cameraStartGeneration tie the answer to the latest request, while closeCamera ends an open
 * camera and a pending start alike. The separate gallery window is made once, then hidden and
 * shown again.
 */
#include "core/Text.h"
#include "main/CameraFeed.h"
#include "main/DeviceLists.h"
#include "main/MainComponent.h"
#include "main/SettingsKeys.h"
#include "ui/WindowPlacement.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/gallery/PictureImage.h"

namespace corvane
{

void MainComponent::connectCameraControls()
{
    cameraControls.cameraButton.onClick = [this] { toggleCamera(); };
    cameraControls.galleryButton.onClick = [this] { openGalleryWindow(); };
    // Another choice only closes the camera. Opening the new one takes a press of the camera
    // button.
    cameraControls.cameraBox.onChange = [this] { closeCamera(); };
}

GalleryActions MainComponent::galleryActions()
{
    return { .onCamera = [this] { toggleCamera(); },
             .onMute = [this] (const juce::String& id, bool muted) { meetingSession.setPeerMuted (id, muted); },
             .onShowKeys =
                 [this] (const juce::String& id)
             {
                 partnerId = id;
                 keyboard.followToggle.setToggleState (false, juce::dontSendNotification);
             } };
}

void MainComponent::refreshCameras()
{
    auto& box = cameraControls.cameraBox;
    const auto names = cameras->names();

    // An unchanged list leaves the box and its selection alone. With no cameras both lists are
    // empty, and the item count lets the call go on to set the placeholder text.
    if (names == cameraNames && box.getNumItems() > 0)
        return;

    // Before anything is selected the stored name is wanted; after that, the name in the box.
    const auto wanted = box.getSelectedId() == 0 ? settings.getValue (SettingsKey::camera) : box.getText();

    // The box names the open camera, because changing the choice closes it. Other cameras can
    // therefore come and go without disturbing the one in use.
    if (isCameraOpen() && ! names.contains (wanted))
    {
        closeCamera();
        setStatusLine (utf8 ("Камера отключена. Встреча продолжается; выберите камеру и включите её явно."));
    }

    cameraNames = names;
    box.clear (juce::dontSendNotification);
    box.setTextWhenNothingSelected (utf8 ("Камера не найдена"));
    addAndSelect (box, names, wanted, 1);
}

bool MainComponent::isCameraOpen() const
{
    return camera != nullptr;
}

void MainComponent::toggleCamera()
{
    const auto name = cameraControls.cameraBox.getText();

    // A press while the permission question is open withdraws the request.
    if (cameraStartPending || isCameraOpen())
    {
        closeCamera();
    }
    else if (cameraNames.contains (name))
    {
        // Set before the request, since the answer may arrive during the call and is ignored
        // unless a start is pending.
        cameraStartPending = true;

        juce::RuntimePermissions::request (
            juce::RuntimePermissions::camera,
            [self = SafePointer<MainComponent> (this), generation = ++cameraStartGeneration, name] (bool granted)
            {
                if (self != nullptr && self->cameraStartPending && self->cameraStartGeneration == generation)
                    self->finishCameraStart (granted, name);
            });
    }

    updateControls();
    repaint();
}

void MainComponent::finishCameraStart (bool granted, const juce::String& name)
{
    cameraStartPending = false;

    if (! granted)
        return setStatusLine (utf8 ("Нет доступа к камере. Разрешите Corvane доступ в настройках конфиденциальности "
                                    "системы и повторите запуск."));

    // The callback owns its CameraFeed, so each opening starts with a fresh rate limit. When
    // makePicture returns null, the meeting keeps the picture it had.
    camera = cameras->open (name,
                            [this, feed = CameraFeed (videoCounters)] (const juce::Image& image) mutable
                            {
                                if (auto picture = feed.makePicture (image, steadyNowUs()))
                                    meetingSession.setCameraFrame (std::move (picture));
                            });

    if (camera == nullptr)
        return setStatusLine (
            utf8 ("Не удалось открыть выбранную камеру. Проверьте подключение и разрешения системы."));

    // The preview exists only while a camera is open. It takes the bounds that placeColumn last
    // worked out, and stays hidden unless the camera page is shown.
    cameraPreview = std::make_unique<juce::ImageComponent>();
    column.studioSurface.addChildComponent (*cameraPreview);
    cameraPreview->setBounds (cameraPreviewBounds);
    cameraPreview->setVisible (cameraPageShown);
}

void MainComponent::closeCamera()
{
    cameraStartPending = false;
    // Makes the answer to an earlier permission request stale, even if a new request is made
    // before it arrives.
    ++cameraStartGeneration;

    // The camera first, or a last picture could arrive after the meeting was told that there are none.
    camera.reset();
    meetingSession.setCameraFrame (nullptr);
    cameraPreview.reset();
    // Forgotten along with the preview, so that the first picture of the next camera counts as new
    // and is drawn.
    previewPicture.reset();
}

bool MainComponent::isGalleryDetached() const
{
    // The window is kept after it is hidden, so its existence alone does not mean that the gallery
    // is detached.
    return galleryWindow != nullptr && galleryWindow->isVisible();
}

void MainComponent::updateGallery()
{
    // A stalled camera should look like one, and not like a very still person.
    constexpr auto maxPictureAgeUs = 2'000'000;
    auto picture = meetingSession.cameraFrame();

    // The limit is two seconds: a picture taken 2.5 seconds ago is dropped, and the preview and
    // galleries get none.
    if (picture != nullptr && steadyNowUs() - picture->timeUs > maxPictureAgeUs)
        picture.reset();

    // Stores the new picture and compares it with the former one in a single step. Converting to
    // an image is skipped while the same picture is still current.
    if (cameraPreview != nullptr && std::exchange (previewPicture, picture) != picture)
        cameraPreview->setImage (pictureToImage (picture));

    const GalleryView::Self self { .name = meeting.nameField.getText(),
                                   .role = chosenRole(),
                                   .picture = picture,
                                   .cameraOn = isCameraOpen(),
                                   .cameraStarting = cameraStartPending,
                                   .cameraAvailable = cameraNames.contains (cameraControls.cameraBox.getText()),
                                   .avatarId = avatarId };

    galleryView.setDetached (isGalleryDetached());
    galleryView.update (meetingSnapshot, self);

    if (galleryWindow != nullptr)
        galleryWindow->update (meetingSnapshot, self);

    auto& button = cameraControls.galleryButton;
    button.setButtonText (utf8 (isGalleryDetached() ? "Отдельное окно открыто" : "Отдельное окно ↗"));
    button.setColour (juce::TextButton::buttonColourId, isCameraOpen() ? Palette::selected : Palette::border);
}

void MainComponent::openGalleryWindow()
{
    if (galleryWindow == nullptr)
    {
        auto actions = galleryActions();
        // galleryActions leaves onDetach unset. In the separate window, this action brings the
        // gallery back.
        actions.onDetach = [this] { returnFromGalleryWindow(); };
        galleryWindow = std::make_unique<GalleryWindow> (mainLookAndFeel, actions);
        restoreWindowPlacement (*galleryWindow, settings.getValue (SettingsKey::galleryWindow));
    }

    galleryWindow->present();
    // Called after the window is shown, so that isGalleryDetached already answers true for the
    // view and the button text.
    updateGallery();
}

void MainComponent::returnFromGalleryWindow()
{
    if (galleryWindow != nullptr)
    {
        // The placement is stored here, and openGalleryWindow reads it only when it creates the
        // window.
        settings.setValue (SettingsKey::galleryWindow, galleryWindow->getWindowStateAsString());
        galleryWindow->setVisible (false);
    }

    workspaceLayout.activate (wideVariantInUse, WorkspacePanel::people);
    saveWorkspace();
    updateGallery();

    // The main window may be hidden or minimised by now, so it is made visible, restored and
    // brought to the front in turn.
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
    {
        window->setVisible (true);
        window->setMinimised (false);
        window->toFront (true);
    }
}

} // namespace corvane
