#pragma once

#include "meeting/MeetingSession.h"

#include <concepts>
#include <mutex>

namespace corvane
{
/** The snapshot that the meeting's threads write and the user interface copies. Any thread may call it. */
class SnapshotStore
{
public:
    using Snapshot = MeetingSession::Snapshot;

    Snapshot copy() const;

    /** Applies the mutator under the lock, so no reader sees half of it. It must not call out of the session. */
    void update (std::invocable<Snapshot&> auto&& mutator)
    {
        const std::scoped_lock lock (snapshotLock);
        mutator (snapshot);
    }

    /** Shows a failure to the user. It does not end the meeting. */
    void recordFailure (const juce::String& action, const juce::String& message);

    /** Forgets the meeting, except what helps to explain how it ended. */
    void recordEnd (const juce::String& finalStatus, bool failed);

private:
    mutable std::mutex snapshotLock;
    Snapshot snapshot;
};
} // namespace corvane
