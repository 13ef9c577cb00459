#pragma once

#include "platform/Installation.h"
#include "update/UpdateManifest.h"

namespace corvane
{

/** False when the path, or any folder above it, is a symbolic link. */
bool isSafeDirectory (const juce::File& path);

/** Opens the file and proves that it is the release's installer, by its size, its kind of executable and its digest.
    Run what is returned and not the path, which could lead to another file by then.
    Empty on failure, with the reason in English. */
std::optional<platform::HeldFile> verifyInstaller (const juce::File&, const UpdateRelease&, juce::String& error);

} // namespace corvane
