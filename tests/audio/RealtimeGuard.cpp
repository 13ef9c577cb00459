#include "RealtimeGuard.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEAP_IS_SANITIZED
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HEAP_IS_SANITIZED
#endif
#endif

namespace
{

thread_local corvane::test::RealtimeViolations* watched = nullptr;

void countHeapCall()
{
    if (watched != nullptr)
        ++watched->heapCalls;
}

} // namespace

// The C library's entry points are replaced, not operator new: JUCE's containers go to malloc directly.
#pragma GCC visibility push(default)
extern "C"
{
#ifdef HEAP_IS_SANITIZED
    // A sanitizer owns the heap, and calls these.
    void __sanitizer_malloc_hook (const volatile void*, size_t)
    {
        countHeapCall();
    }
    void __sanitizer_free_hook (const volatile void*)
    {
        countHeapCall();
    }
#else
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    // clang-format off
void* malloc (size_t size) noexcept                      { countHeapCall(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size) noexcept        { countHeapCall(); return __libc_calloc (count, size); }
void* realloc (void* block, size_t size) noexcept        { countHeapCall(); return __libc_realloc (block, size); }
void* aligned_alloc (size_t align, size_t size) noexcept { countHeapCall(); return __libc_memalign (align, size); }
void free (void* block) noexcept                         { if (block != nullptr) countHeapCall(); __libc_free (block); }
// clang-format on
#endif

    // A sanitizer's own wrapper, which ours displaces. Without a call to it, no lock would be seen to guard anything.
    [[gnu::weak]] int __interceptor_pthread_mutex_lock (pthread_mutex_t*);

    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        // Constant-initialised, as the guard of any other static could itself take a mutex.
        static std::atomic<int (*) (pthread_mutex_t*)> real { __interceptor_pthread_mutex_lock };

        if (real == nullptr)
            real = reinterpret_cast<int (*) (pthread_mutex_t*)> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

        if (watched != nullptr)
            ++watched->blockingLocks;

        return real.load() (mutex);
    }
}
#pragma GCC visibility pop

namespace corvane::test
{

RealtimeViolations countRealtimeViolations (const std::function<void()>& work)
{
    RealtimeViolations violations;
    watched = &violations;
    work();
    watched = nullptr;
    return violations;
}

} // namespace corvane::test
