#pragma once

#include "platform/Processes.h"

#include <chrono>
#include <memory>
#include <span>
#include <vector>

namespace corvane::platform
{

/** A connection to the sound server that finds out who is playing and listens in on them.

    The players hear nothing of it. It never starts a server, and no call waits longer than it is told to.
    One thread at a time; the listener is called from inside `follow` and `dispatch`. */
class PlaybackMonitor
{
public:
    using Milliseconds = std::chrono::milliseconds;
    using StreamId = std::uint32_t;

    static constexpr int sampleRate = 48000;
    static constexpr int packetFrames = 480; ///< how many frames usually arrive at once

    enum class Outcome
    {
        ok,
        failed, ///< no server, or it has gone
        timedOut
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Whether to record a playback stream of this process. */
        virtual bool wants (ProcessId) = 0;

        /** Stereo frames, left first. */
        virtual void received (StreamId, std::span<const float> interleaved) = 0;

        /** The stream is closed, paused or moved to another output. It may sound again under the same id. */
        virtual void ended (StreamId) = 0;
    };

    PlaybackMonitor();
    ~PlaybackMonitor();

    /** Once, before anything else. */
    Outcome connect (Milliseconds timeout);

    /** The process behind each playback stream, paused ones too; none when the server does not answer. */
    std::vector<ProcessId> players (Milliseconds timeout);

    /** From now on records the streams that the listener wants, also those that begin later. */
    Outcome follow (Listener&, Milliseconds timeout);

    /** Waits at most `wait` for news and passes it on. Times out once the server has not answered for `patience`. */
    Outcome dispatch (Milliseconds wait, Milliseconds patience);

    /** The sound system's own number for the last failure. */
    int errorCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace corvane::platform
