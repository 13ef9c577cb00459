/*
 * Looks up files compiled into the program, by symbol name or by original file name, and decodes
 * pictures from them.
 */
#include "ui/EmbeddedResources.h"

#include <BinaryData.h>

namespace corvane
{
const void* findEmbeddedResource (const char* resourceName, int& size)
{
    // Set before the search, so that a null or unknown name leaves 0 rather than the caller's old
    // value.
    size = 0;

    // The generated look-up compares only hashes, so it would also answer for a name that merely collides.
    for (int i = 0; resourceName != nullptr && i < BinaryData::namedResourceListSize; ++i)
        if (std::string_view (resourceName) == BinaryData::namedResourceList[i])
            return BinaryData::getNamedResource (resourceName, size);

    return nullptr;
}

std::span<const std::byte> findEmbeddedFile (std::string_view fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName == BinaryData::originalFilenames[i])
        {
            int size = 0;
            // The two name lists run in parallel: the index of a file name is also that of its
            // symbol name.
            const auto* data = findEmbeddedResource (BinaryData::namedResourceList[i], size);
            return { static_cast<const std::byte*> (data), (std::size_t) size };
        }
    }

    return {};
}

juce::Image loadEmbeddedImage (std::string_view fileName)
{
    const auto bytes = findEmbeddedFile (fileName);
    return juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
}
} // namespace corvane
