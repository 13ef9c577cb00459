#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>

namespace corvane
{

/** The control requests waiting for one plug-in's supervisor. Any thread posts; the supervisor runs them in order.
    A request's result is a text, empty on success. */
class PluginRequestQueue
{
public:
    using Job = std::function<juce::String()>;

    static constexpr std::size_t capacity = 32;

    /** A full or closed queue answers at once, without running the job. The job must not throw. */
    std::future<juce::String> post (Job);

    /** Marks the requests that are waiting or running now, and none posted later. */
    void cancelPending();

    /** Cancels the running request and refuses all others, those already waiting included. */
    void close();

    /** True while a request waits or runs. */
    bool busy() const noexcept { return pending > 0; }
    /** False when still busy after that time. */
    bool waitIdle (std::chrono::milliseconds);

    /** Supervisor. Runs the oldest request, waiting that long for one. False once closed and empty. */
    bool runNext (std::chrono::milliseconds wait);
    /** Supervisor. Tells a running job that it should give up. */
    bool isCancelled() const noexcept { return running <= cancelledUpTo; }

private:
    struct Request
    {
        std::uint64_t serial;
        Job job;
        std::promise<juce::String> reply;
    };

    std::mutex queueLock;
    std::condition_variable changed;
    std::deque<Request> requests;
    std::uint64_t lastPosted = 0;
    bool closing = false;

    std::uint64_t running = 0; ///< The supervisor's own.
    std::atomic<std::uint64_t> cancelledUpTo { 0 };
    std::atomic<int> pending { 0 };
};

} // namespace corvane
