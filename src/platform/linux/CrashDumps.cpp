#include "platform/CrashDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace corvane::platform
{

void disableCrashDumps()
{
    // The kernel ignores the limit when it pipes dumps to a program; the flag stops those too.
    const rlimit none {};
    setrlimit (RLIMIT_CORE, &none);
    prctl (PR_SET_DUMPABLE, 0);
}

} // namespace corvane::platform
