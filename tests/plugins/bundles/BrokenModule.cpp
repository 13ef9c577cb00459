// A VST3 module that never gets past being opened: it hangs when built with MODULE_HANGS and crashes otherwise.

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" __attribute__ ((visibility ("default"))) bool ModuleEntry (void*)
{
#ifdef MODULE_HANGS
    std::this_thread::sleep_for (std::chrono::hours (1));
#endif
    std::abort();
}
