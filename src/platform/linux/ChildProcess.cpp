#include "platform/ChildProcess.h"

#include "core/SteadyClock.h"
#include "platform/Threads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <deque>
#include <future>
#include <sstream>
#include <thread>

namespace corvane::platform
{
namespace
{

using namespace std::chrono_literals;

enum class Lifetime
{
    endsWithUs,
    independent
};

/** A list of strings in the form that exec takes. */
struct StringVector
{
    explicit StringVector (std::vector<std::string> items) : strings (std::move (items))
    {
        for (auto& string : strings)
            pointers.push_back (string.data());

        pointers.push_back (nullptr);
    }

    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

std::vector<std::string> commandLine (const ChildProcess::Options& options)
{
    auto words = options.arguments;
    words.insert (words.begin(), options.program);
    return words;
}

std::vector<std::string> environmentWith (const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> entries;

    for (auto entry = environ; *entry != nullptr; ++entry)
        if (const std::string text (*entry); ! changes.contains (text.substr (0, text.find ('='))))
            entries.push_back (text);

    for (const auto& [name, value] : changes)
        entries.push_back (name + "=" + value);

    return entries;
}

/** Our own search, because execvp hands a file that the kernel cannot run to a shell. */
std::string locate (const std::string& program)
{
    if (program.find ('/') != std::string::npos)
        return program;

    const auto* path = std::getenv ("PATH");
    std::istringstream folders (path != nullptr ? path : "/usr/bin:/bin");

    for (std::string folder; std::getline (folders, folder, ':');)
        if (const auto file = folder + "/" + program; folder.starts_with ('/') && access (file.c_str(), X_OK) == 0)
            return file;

    return {};
}

/** Everything that the child needs, made beforehand: it runs in our memory and must not allocate. */
struct Launch
{
    const ChildProcess::Options& options;
    const Lifetime lifetime;
    const pid_t parent = getpid();
    const std::string file = locate (options.program);
    const StringVector arguments { commandLine (options) };
    const StringVector environment { environmentWith (options.environment) };
};

bool redirect (int standardStream, const char* path, int flags)
{
    const auto opened = open (path, flags, 0600);
    return opened >= 0 && dup2 (opened, standardStream) >= 0;
}

bool prepareDescriptors (const ChildProcess::Options& options)
{
    const auto* output = options.outputFile.empty() ? "/dev/null" : options.outputFile.c_str();

    if (! redirect (STDIN_FILENO, "/dev/null", O_RDONLY)
        || ! redirect (STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_APPEND) || dup2 (STDOUT_FILENO, STDERR_FILENO) < 0)
        return false;

    // Kernels before 5.11 lack the single call.
    if (close_range (STDERR_FILENO + 1, ~0u, CLOSE_RANGE_CLOEXEC) != 0)
        for (auto descriptor = getdtablesize(); --descriptor > STDERR_FILENO;)
            fcntl (descriptor, F_SETFD, FD_CLOEXEC);

    for (const auto descriptor : options.inheritedDescriptors)
        if (fcntl (descriptor, F_SETFD, 0) != 0)
            return false;

    return true;
}

bool prepareLifetime (const Launch& launch)
{
    if (launch.lifetime == Lifetime::independent)
        return setsid() >= 0;

    // The parent may have died just before the request.
    return setpgid (0, 0) == 0 && prctl (PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == launch.parent;
}

void restoreDefaultSignals()
{
    // Straight to the kernel: a sanitizer's wrapper would change the parent's table, which is in the same memory.
    const unsigned long defaultAction[4] = {}, noSignals = 0;

    for (auto number = 1; number < NSIG; ++number)
        syscall (SYS_rt_sigaction, number, defaultAction, nullptr, sizeof (noSignals));

    syscall (SYS_rt_sigprocmask, SIG_SETMASK, &noSignals, nullptr, sizeof (noSignals));
}

[[noreturn]] void becomeChild (const Launch& launch, int errorPipe)
{
    const auto& options = launch.options;
    restoreDefaultSignals();

    if (prepareLifetime (launch) && prepareDescriptors (options)
        && (options.workingFolder.empty() || chdir (options.workingFolder.c_str()) == 0))
        execve (launch.file.c_str(), launch.arguments.pointers.data(), launch.environment.pointers.data());

    const auto error = errno;
    [[maybe_unused]] const auto written = write (errorPipe, &error, sizeof (error));
    _exit (127);
}

/** Not fork: that would make every page copy-on-write, and the audio thread would pay for the faults. */
[[gnu::noinline]] pid_t forkChild (const Launch& launch, int errorPipe)
{
    const auto child = vfork();

    if (child == 0)
        becomeChild (launch, errorPipe);

    return child;
}

void reap (pid_t child)
{
    TEMP_FAILURE_RETRY (waitpid (child, nullptr, 0));
}

/** The child's id, or the negated error code. */
pid_t spawn (const Launch& launch)
{
    int ends[2];

    if (pipe2 (ends, O_CLOEXEC) != 0)
        return -errno;

    Descriptor errorReader (ends[0]), errorWriter (ends[1]);
    const auto child = forkChild (launch, errorWriter.get());

    if (child < 0)
        return -errno;

    errorWriter.reset();
    auto error = 0;

    if (TEMP_FAILURE_RETRY (read (errorReader.get(), &error, sizeof (error))) <= 0)
        return child;

    reap (child);
    return -error;
}

/** The parent-death signal fires when the starting *thread* ends, so one thread that never ends starts every child. */
class Spawner
{
public:
    static pid_t run (const ChildProcess::Options& options, Lifetime lifetime)
    {
        static auto& spawner = *new Spawner;

        const Launch launch { options, lifetime };
        std::packaged_task<pid_t()> task ([&launch] { return spawn (launch); });
        auto result = task.get_future();
        {
            const std::scoped_lock lock (spawner.mutex);
            spawner.tasks.push_back (std::move (task));
        }
        spawner.wake.notify_one();
        return result.get();
    }

private:
    Spawner() { std::thread (&Spawner::serve, this).detach(); }

    void serve()
    {
        setCurrentThreadName ("Corvane spawner");

        // None of our handlers may run in a child that still shares our memory.
        sigset_t all;
        sigfillset (&all);
        pthread_sigmask (SIG_SETMASK, &all, nullptr);

        for (std::unique_lock lock (mutex);; tasks.pop_front())
        {
            wake.wait (lock, [this] { return ! tasks.empty(); });
            tasks.front()();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<pid_t()>> tasks;
};

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::start (const Options& options, int* systemError)
{
    const auto child = Spawner::run (options, Lifetime::endsWithUs);

    if (systemError != nullptr)
        *systemError = std::max (0, -child);

    return std::unique_ptr<ChildProcess> (child > 0 ? new ChildProcess (child) : nullptr);
}

ChildProcess::ChildProcess (int startedId)
    : processId (startedId), exitNotice (static_cast<int> (syscall (SYS_pidfd_open, startedId, 0)))
{
}

ChildProcess::~ChildProcess()
{
    kill();
    reap (processId);
}

std::optional<ProcessExit> ChildProcess::waitForExit (std::chrono::milliseconds timeout) const
{
    for (const auto deadline = SteadyClock::now() + timeout;;)
    {
        // The child is reaped only by the destructor, so until then its id cannot pass to another process.
        siginfo_t info {};
        waitid (P_PID, static_cast<id_t> (processId), &info, WEXITED | WNOHANG | WNOWAIT);

        if (info.si_pid != 0)
            return info.si_code == CLD_EXITED ? ProcessExit { info.si_status }
                                              : ProcessExit { 128 + info.si_status, info.si_status };

        const auto remaining = std::chrono::ceil<std::chrono::milliseconds> (deadline - SteadyClock::now());

        if (remaining <= 0ms)
            return std::nullopt;

        // Where the kernel gave no exit notice, this just sleeps for a moment.
        pollfd notice { exitNotice.get(), POLLIN };
        poll (&notice, 1, static_cast<int> (std::min (remaining, exitNotice ? 1000ms : 5ms).count()));
    }
}

void ChildProcess::terminate() const
{
    ::kill (processId, SIGTERM);
}

void ChildProcess::kill() const
{
    ::kill (-processId, SIGKILL);
    ::kill (processId, SIGKILL); // it may have left its group
}

bool startDetached (const std::string& program, const std::vector<std::string>& arguments)
{
    const auto child = Spawner::run ({ program, arguments }, Lifetime::independent);

    if (child > 0)
        std::thread (reap, child).detach();

    return child > 0;
}

} // namespace corvane::platform
