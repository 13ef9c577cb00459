/*
 * Defines pthread_create for the whole program and makes one chosen call return EAGAIN.
 * RefusedThreadStart fills in and arms a shared state, and every later start asks shouldRefuse,
 * which counts down the starts of the named thread. All other calls go on to the real function.
 */
#include "support/RefusedThreadStart.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace corvane::test
{
namespace
{

struct Refusal
{
    // Read without the lock, so that starts cost next to nothing while no refusal is armed.
    std::atomic<bool> armed { false };
    std::mutex lock;
    std::string starter;
    int startsToGo = 0;
    bool happened = false;
};

Refusal& refusal()
{
    static Refusal state;
    return state;
}

bool shouldRefuse()
{
    auto& state = refusal();

    if (! state.armed)
        return false;

    const std::scoped_lock guard (state.lock);
    // Linux keeps 15 characters and a terminator, so a longer starter name never matches.
    char name[16] {};
    pthread_getname_np (pthread_self(), name, sizeof (name));

    // The order matters: only a start by the named thread counts. With nth = 2 the first lowers
    // startsToGo to 1 and passes, the second to 0 and is refused.
    if (state.happened || state.starter != name || --state.startsToGo > 0)
        return false;

    state.happened = true;
    return true;
}

} // namespace

RefusedThreadStart::RefusedThreadStart (std::string starterName, int nth)
{
    auto& state = refusal();
    const std::scoped_lock guard (state.lock);
    state.starter = std::move (starterName);
    state.startsToGo = nth;
    state.happened = false;
    state.armed = true;
}

RefusedThreadStart::~RefusedThreadStart()
{
    refusal().armed = false;
}

bool RefusedThreadStart::happened() const
{
    auto& state = refusal();
    const std::scoped_lock guard (state.lock);
    return state.happened;
}

} // namespace corvane::test

using ThreadStart = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);

// A sanitizer's runtime has its own, which must still see every thread.
extern "C" int __interceptor_pthread_create (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*)
    __attribute__ ((weak));

/** Takes the place of the system's for the whole test program, the standard library included. */
extern "C" int pthread_create (pthread_t* thread, const pthread_attr_t* attributes, void* (*body) (void*),
                               void* argument)
{
    // RTLD_NEXT skips this definition; a plain lookup could find it again and recurse without end.
    static const auto start = __interceptor_pthread_create != nullptr
                                  ? &__interceptor_pthread_create
                                  : reinterpret_cast<ThreadStart> (dlsym (RTLD_NEXT, "pthread_create"));

    if (corvane::test::shouldRefuse())
        return EAGAIN;

    return start (thread, attributes, body, argument);
}
