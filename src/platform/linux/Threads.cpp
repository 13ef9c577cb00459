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

bool requestRealtimePriority()
{
    // Above every ordinary thread, and no higher than sound servers run: they feed us, so they must come first.
    constexpr int priority = 5;

    // A desktop gives its users no real-time rights of their own, but a broker that hands them out.
    const sched_param parameters { .sched_priority = priority };
    return sched_setscheduler (0, SCHED_RR | SCHED_RESET_ON_FORK, &parameters) == 0
           || askRealtimeKit (gettid(), priority);
}

} // namespace corvane::platform
