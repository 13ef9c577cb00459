#include "platform/Threads.h"

#include <pthread.h>
#include <sched.h>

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
    const sched_param priority { .sched_priority = 5 };
    return sched_setscheduler (0, SCHED_RR | SCHED_RESET_ON_FORK, &priority) == 0;
}

} // namespace corvane::platform
