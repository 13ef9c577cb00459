#include "platform/AtomicFile.h"

#include "core/Text.h"
#include "platform/Descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace corvane::platform
{
namespace
{

bool flushToDisk (const juce::File& file)
{
    const Descriptor descriptor (open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC));
    return descriptor && fsync (descriptor.get()) == 0;
}

} // namespace

bool replaceFile (const juce::File& target, std::string_view contents)
{
    if (target.getParentDirectory().createDirectory().failed())
        return false;

    auto path = target.getSiblingFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    const Descriptor sibling (mkostemp (path.data(), O_CLOEXEC));

    if (! sibling)
        return false;

    if (sibling.writeAll (contents) && moveOver (juce::File (utf8 (path)), target))
        return true;

    unlink (path.c_str());
    return false;
}

bool moveOver (const juce::File& finished, const juce::File& target)
{
    if (! flushToDisk (finished)
        || rename (finished.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    flushToDisk (target.getParentDirectory());
    return true;
}

} // namespace corvane::platform
