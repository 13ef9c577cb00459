#pragma once

#include "platform/Descriptor.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform
{

/** How a process ended. */
struct ProcessExit
{
    int code = 0;   ///< its exit code or, as shells report it, 128 plus the signal: never 0 for a killed process
    int signal = 0; ///< the signal that killed it, or 0

    bool operator== (const ProcessExit&) const = default;
};

/** A program that we started and that cannot outlive us: it is killed, with the processes that it started,
    when this object is destroyed, and it is killed too if our own process dies in any way.
    No shell is involved. Every operation may be called from any thread. */
class ChildProcess
{
public:
    struct Options
    {
        std::string program; ///< a path, or a bare name to look for in PATH
        std::vector<std::string> arguments;
        std::vector<int> inheritedDescriptors;          ///< passed on under the same numbers; no others are
        std::map<std::string, std::string> environment; ///< set on top of our own
        std::string workingFolder;                      ///< empty for our own
        std::string outputFile;                         ///< takes its standard output and errors; empty discards them
    };

    /** Null when the program could not be started; `systemError` then receives the system's code. */
    static std::unique_ptr<ChildProcess> start (const Options&, int* systemError = nullptr);

    ~ChildProcess();

    int id() const noexcept { return processId; }
    bool isRunning() const { return ! waitForExit ({}).has_value(); }

    /** Empty when it is still running after the timeout. */
    std::optional<ProcessExit> waitForExit (std::chrono::milliseconds timeout) const;

    /** Asks it to quit. */
    void terminate() const;

    /** Ends it, and the processes that it started, at once. */
    void kill() const;

private:
    explicit ChildProcess (int startedId);

    const int processId;
    const Descriptor exitNotice;
};

/** Starts a program that lives on by itself, even after we quit. No shell is involved. False when it did not start. */
bool startDetached (const std::string& program, const std::vector<std::string>& arguments);

} // namespace corvane::platform
