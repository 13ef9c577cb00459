/*
 * Turns process ids into application records and identifiers back into records, by reading the
 * process table anew on each call. An application is pinned down by process id and creation time
 * together, so a reused id does not pass for the old instance. For a list, each process is traced
 * up to its main process, identified, merged with its duplicates and only then labelled. Nothing
 * is kept between calls, so a record may be outdated as soon as it is returned.
 */
#include "audio/capture/CaptureSource.h"

#include "core/Text.h"
#include "platform/Processes.h"

#include <charconv>
#include <map>

namespace corvane
{
namespace
{
using platform::ProcessId;

// Ids are reused while we read them one by one, so a chain of parents could run in a circle.
constexpr int maxGenerations = 1024;

ProcessId parentOf (ProcessId id)
{
    return platform::processStatus (id).value_or (platform::ProcessStatus {}).parent;
}

/** Helpers come and go with each sound, while the process that the user started stays. */
ProcessId mainProcessOf (ProcessId id)
{
    const auto image = platform::processImagePath (id);

    for (int generation = 0; generation < maxGenerations && ! image.empty(); ++generation)
    {
        const auto parent = parentOf (id);

        // Climbing ends below the first parent that runs another program. With 300 under 200 under
        // 100, all of one image, and 100 started by a shell, the result is 100. Stopping at our
        // own relatives keeps a capturable process from being swapped for one that applicationsOf
        // would have refused.
        if (platform::processImagePath (parent) != image || isRelatedToUs (parent))
            break;

        id = parent;
    }

    return id;
}

/** Digits alone, without a leading zero, and small enough for the type. */
template <typename Number>
bool isPositiveDecimal (std::string_view text)
{
    Number value {};
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    // from_chars stops at the first foreign character, so the end has to be compared too, or "12a"
    // would pass as 12. Empty text and overflow arrive as errors, and "0" falls to the leading
    // zero test.
    return error == std::errc {} && end == text.data() + text.size() && ! text.starts_with ('0');
}
} // namespace

bool CaptureApplication::isSameInstance (const CaptureApplication& other) const noexcept
{
    return id == other.id && processId == other.processId && creationTime == other.creationTime
           && imagePath == other.imagePath;
}

CaptureApplication identifyProcess (std::uint32_t processId)
{
    const auto status = platform::processStatus (processId);
    const auto image = platform::processImagePath (processId);
    // Without a slash, npos + 1 wraps to 0 and the whole path serves as the name.
    const auto name = image.substr (image.find_last_of ('/') + 1);

    if (! status || name.empty() || ! decodeUtf8 (name))
        return {};

    return { .id = applicationIdPrefix + std::to_string (processId) + ":" + std::to_string (status->creationTime),
             .label = name,
             .processId = processId,
             .creationTime = status->creationTime,
             .imagePath = image };
}

CaptureApplication findApplication (std::string_view id)
{
    if (! parseApplicationId (id))
        return {};

    ProcessId processId = 0;
    // The parse above has vouched for the digits, so the result needs no check. Reading stops at
    // the colon before the creation time.
    std::from_chars (id.data() + std::string_view (applicationIdPrefix).size(), id.data() + id.size(), processId);

    auto application = identifyProcess (processId);
    // If the process id now belongs to a later process, the rebuilt identifier carries another
    // creation time and the comparison fails.
    return application.id == id ? application : CaptureApplication {};
}

std::vector<CaptureApplication> applicationsOf (std::span<const std::uint32_t> processIds)
{
    std::vector<CaptureApplication> applications;
    std::map<std::string, int> usesOfLabel;

    for (const auto processId : processIds)
    {
        if (isRelatedToUs (processId))
            continue;

        auto application = identifyProcess (mainProcessOf (processId));

        if (application.id.empty() || std::ranges::count (applications, application.id, &CaptureApplication::id) > 0)
            continue;

        // Counted after duplicates are gone, so a count above 1 means separate instances, not
        // several helpers of one.
        ++usesOfLabel[application.label];
        applications.push_back (std::move (application));
    }

    // A second pass, because the first of two equal names must get its number as well: "player"
    // twice becomes "player [PID 120]" and "player [PID 340]". Sorting waits for the final labels.
    for (auto& application : applications)
        if (usesOfLabel[application.label] > 1)
            application.label += " [PID " + std::to_string (application.processId) + "]";

    std::ranges::sort (applications, {}, &CaptureApplication::label);
    return applications;
}

bool isInProcessTree (std::uint32_t processId, std::uint32_t root)
{
    // Process 0 ends the chain before it is compared, so it belongs to no tree, not even its own.
    for (int generation = 0; generation < maxGenerations && processId != 0; ++generation)
    {
        if (processId == root)
            return true;

        processId = parentOf (processId);
    }

    return false;
}

bool isRelatedToUs (std::uint32_t processId)
{
    const auto us = platform::currentProcessId();
    return isInProcessTree (processId, us) || isInProcessTree (us, processId);
}

bool parseApplicationId (std::string_view text)
{
    constexpr std::string_view prefix = applicationIdPrefix;

    if (! text.starts_with (prefix))
        return false;

    text.remove_prefix (prefix.size());
    const auto colon = text.find (':');

    // The prefix, which has colons of its own, is gone by now, so the colon found is the one
    // behind the process id. Another one later fails the digit test.
    return colon != std::string_view::npos && isPositiveDecimal<std::uint32_t> (text.substr (0, colon))
           && isPositiveDecimal<std::uint64_t> (text.substr (colon + 1));
}

} // namespace corvane
