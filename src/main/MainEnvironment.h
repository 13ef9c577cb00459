#pragma once

#include "platform/Cameras.h"
#include "update/UpdateManifest.h"

namespace corvane
{

/** What the main window takes from the computer that it runs on, and from the build. */
struct MainEnvironment
{
    std::unique_ptr<platform::Cameras> cameras = platform::Cameras::system();
    UpdateConfig updates = UpdateConfig::forThisProgram();
};

} // namespace corvane
