#include "platform/Threads.h"

#include "platform/linux/RealtimeKit.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <string>

namespace corvane::platform
{

void setCurrentThreadName (std::string_view name)
{
    constexpr size_t maxLength = 15;
    constexpr std::string_view product = "Corvane ";

    if (name.size() > maxLength && name.starts_with (product))
        name.remove_prefix (product.size());

    pthread_setname_np (pthread_self(), std::string (name.substr (0, maxLength)).c_str());
}

namespace
{
bool raise (pid_t thread)
{
    // Above every ordinary thread, and no higher than sound servers run: they feed us, so they must come first.
    constexpr int priority = 5;

    // A desktop gives its users no real-time rights of their own, but a broker that hands them out.
    const sched_param parameters { .sched_priority = priority };
    return sched_setscheduler (thread, SCHED_RR | SCHED_RESET_ON_FORK, &parameters) == 0
           || askRealtimeKit (thread, priority);
}
} // namespace

bool requestRealtimePriority()
{
    return raise (gettid());
}

RealtimeRequest::RealtimeRequest()
    : asker (
        [this]
        {
            setCurrentThreadName ("Corvane real time");
            thread.wait (nobody);

            if (const auto raised = thread.load(); raised != ended)
                raise (raised);
        })
{
}

RealtimeRequest::~RealtimeRequest()
{
    auto expected = nobody;

    if (thread.compare_exchange_strong (expected, ended))
        thread.notify_one();
}

void RealtimeRequest::forCallingThread() noexcept
{
    auto expected = nobody;

    if (thread.compare_exchange_strong (expected, gettid()))
        thread.notify_one();
}

} // namespace corvane::platform
