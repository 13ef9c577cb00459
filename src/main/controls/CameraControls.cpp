/*
 * Gives the camera controls their texts; the camera list itself is not filled here.
 */
#include "main/controls/CameraControls.h"

#include "core/Text.h"
#include "main/controls/ControlSetUp.h"

namespace corvane
{

CameraControls::CameraControls()
{
    setUpBox (cameraBox, "Камера");
    // Shown while no item is selected, so an empty list explains itself.
    cameraBox.setTextWhenNothingSelected (utf8 ("Камера не найдена"));
    setUpButton (cameraButton, { "Включить камеру" });
    setUpButton (galleryButton,
                 { .text = "Отдельное окно ↗",
                   .tooltip = "Отдельное окно с камерами всех участников. Открытие окна не включает вашу камеру." });
}

} // namespace corvane
