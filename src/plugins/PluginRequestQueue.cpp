/*
 * Passes jobs from any thread to the one that calls `runNext`, and their results back through
 * futures. Cancelling goes by serial and removes nothing: requests stay queued until `runNext`
 * takes them, so each accepted one is answered as long as that thread keeps calling.
 */
#include "plugins/PluginRequestQueue.h"

namespace corvane
{

std::future<juce::String> PluginRequestQueue::post (Job job)
{
    std::promise<juce::String> reply;
    auto result = reply.get_future();
    const std::scoped_lock lock (queueLock);

    if (closing || requests.size() >= capacity)
    {
        reply.set_value ("Plugin control unavailable");
        return result;
    }

    requests.push_back ({ ++lastPosted, std::move (job), std::move (reply) });
    ++pending;
    changed.notify_all();
    return result;
}

void PluginRequestQueue::cancelPending()
{
    const std::scoped_lock lock (queueLock);
    // With request 5 running and 7 posted last, 5 to 7 are cancelled and 8 is not.
    cancelledUpTo = lastPosted;
}

void PluginRequestQueue::close()
{
    const std::scoped_lock lock (queueLock);
    closing = true;
    cancelledUpTo = lastPosted;
    changed.notify_all();
}

bool PluginRequestQueue::waitIdle (std::chrono::milliseconds limit)
{
    std::unique_lock lock (queueLock);
    return changed.wait_for (lock, limit, [this] { return ! busy(); });
}

bool PluginRequestQueue::runNext (std::chrono::milliseconds wait)
{
    std::unique_lock lock (queueLock);
    changed.wait_for (lock, wait, [this] { return closing || ! requests.empty(); });

    // A wait that ran out still returns true, so that the supervisor's loop goes on.
    if (requests.empty())
        return ! closing;

    auto request = std::move (requests.front());
    requests.pop_front();
    running = request.serial;
    const bool refused = closing;

    // The job runs unlocked, so that others can post or cancel meanwhile.
    lock.unlock();
    const auto result = refused ? juce::String ("Plugin host closing") : request.job();
    lock.lock();

    // In this order, so that whoever waited for the result no longer finds the queue busy with it.
    --pending;
    request.reply.set_value (result);
    changed.notify_all();
    return true;
}

} // namespace corvane
