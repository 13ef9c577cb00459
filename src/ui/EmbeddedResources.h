#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <span>
#include <string_view>

// The files listed in resources/CMakeLists.txt, compiled into the program. The bytes live as long as the process.
namespace corvane
{
/** The bytes and size of the resource with this symbol-safe name ("_03_Kalvor_png"); null and 0 when there is none. */
const void* findEmbeddedResource (const char* resourceName, int& size);

/** The resource made from the file of this name ("03_Kalvor.png"); empty when there is none. */
std::span<const std::byte> findEmbeddedFile (std::string_view fileName);

/** Decodes an embedded picture; a null image when it is missing or damaged. */
juce::Image loadEmbeddedImage (std::string_view fileName);

/** The file name of the program's icon, a PNG of 256 x 256 pixels. */
inline constexpr std::string_view programIconFileName = "Corvane.png";
} // namespace corvane
