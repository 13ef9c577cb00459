#include "platform/Installation.h"

#include "core/Text.h"
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>

namespace corvane::platform
{

const char* const updatePlatform = "linux-x64";

juce::String systemVersion()
{
    utsname system {};
    unsigned major = 0, minor = 0, patch = 0;

    if (uname (&system) != 0 || std::sscanf (system.release, "%u.%u.%u", &major, &minor, &patch) < 2)
        return {};

    return juce::String::formatted ("%u.%u.%u", major, minor, patch);
}

juce::File resolveLinks (const juce::File& file)
{
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);
    return error ? file : juce::File (utf8 (resolved.native()));
}

bool makeFolderPrivate (const juce::File& folder)
{
    return folder.createDirectory().wasOk() && chmod (folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0;
}

std::optional<HeldFile> HeldFile::open (const juce::File& file)
{
    // Non-blocking, since a pipe in the file's place would make the call itself wait.
    Descriptor opened (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status = {};

    if (! opened || fstat (opened.get(), &status) != 0 || ! S_ISREG (status.st_mode))
        return std::nullopt;

    return HeldFile (std::move (opened));
}

std::optional<std::string_view> HeldFile::read (std::int64_t position, std::span<char> buffer) const
{
    const auto count = TEMP_FAILURE_RETRY (pread (descriptor.get(), buffer.data(), buffer.size(), position));

    if (count < 0)
        return std::nullopt;

    return std::string_view (buffer.data(), static_cast<size_t> (count));
}

bool HeldFile::makeExecutable() const
{
    return fchmod (descriptor.get(), S_IRWXU) == 0;
}

bool HeldFile::start (const std::vector<std::string>& arguments) const
{
    return startDetached ("/proc/self/fd/" + std::to_string (descriptor.get()), arguments);
}

} // namespace corvane::platform
