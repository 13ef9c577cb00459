#include "audio/DeviceOpener.h"

#include <deque>
#include <mutex>
#include <thread>

namespace corvane
{
struct DeviceOpener::Queue
{
    std::mutex lock;
    std::deque<Job> jobs;
    bool working = false;

    void work()
    {
        std::unique_lock guard (lock);

        while (! jobs.empty())
        {
            auto job = std::move (jobs.front());
            jobs.pop_front();
            guard.unlock();

            job();
            job = {}; // what it held is let go before the next one runs

            guard.lock();
        }

        working = false;
    }
};

DeviceOpener::DeviceOpener() : queue (std::make_shared<Queue>()) {}

DeviceOpener::~DeviceOpener() = default;

void DeviceOpener::post (Job job)
{
    const std::scoped_lock guard (queue->lock);
    queue->jobs.push_back (std::move (job));

    if (std::exchange (queue->working, true))
        return;

    std::thread ([worker = queue] { worker->work(); }).detach();
}

void DeviceOpener::afterwards (Job job)
{
    bool idle = false;

    {
        const std::scoped_lock guard (queue->lock);
        idle = ! queue->working;
    }

    if (idle)
        juce::MessageManager::callAsync (std::move (job));
    else // moved on, so that what the job holds is let go of where it runs, and nowhere else
        post ([job = std::move (job)]() mutable { juce::MessageManager::callAsync (std::move (job)); });
}
} // namespace corvane
