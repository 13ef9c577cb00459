#include "platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <sys/eventfd.h>

namespace corvane::platform
{
namespace
{
constexpr std::array quitSignals { SIGTERM, SIGINT, SIGHUP };

// Never closed: a signal may arrive on any thread, and at any time until the process has ended.
int quitEvent = -1;

void onSignal (int)
{
    const int interruptedError = errno;
    eventfd_write (quitEvent, 1);
    errno = interruptedError;
}

bool isIgnored (int signal)
{
    struct sigaction current = {};
    return sigaction (signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuitRequest)
{
    std::signal (SIGPIPE, SIG_IGN);

    if (quitEvent < 0)
        quitEvent = eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (quitEvent < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (quitEvent,
                                              [callback = std::move (onQuitRequest)] (int event)
                                              {
                                                  if (eventfd_t count = 0; eventfd_read (event, &count) == 0)
                                                      callback();
                                              });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;

    // Whoever started us under nohup wants us to outlive the terminal.
    for (const int signal : quitSignals)
        if (signal != SIGHUP || ! isIgnored (signal))
            sigaction (signal, &action, nullptr);
}

/** The handlers stay, so that a repeated request cannot cut short the saving that the first one began. */
QuitSignals::~QuitSignals()
{
    if (quitEvent >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (quitEvent);
}

} // namespace corvane::platform
