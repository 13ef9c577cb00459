#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::platform
{

using ProcessId = std::uint32_t;

struct ProcessStatus
{
    ProcessId parent = 0; ///< 0 for none

    /** Never 0, and never the same for another process that gets this id, not even after a reboot.
        It is only for comparing: it tells no time of day. */
    std::uint64_t creationTime = 0;
};

ProcessId currentProcessId() noexcept;

/** Empty when there is no such process, it has exited, or it is hidden from us. */
std::optional<ProcessStatus> processStatus (ProcessId);

/** The full path of the program that a process runs; empty when we may not know. */
std::string processImagePath (ProcessId);

} // namespace corvane::platform
