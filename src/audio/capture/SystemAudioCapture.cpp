/*
 * Captures what other programs play, either the whole system or one application, and hands it
 * frame by frame to the audio thread. Preparing connects to the sound server and fixes the target;
 * starting creates the mixer, follows the players and launches a worker. The worker passes what
 * the server delivers through the mixer into a ring, which `read` empties. An epoch number ties
 * each frame to its capture, so leftovers are never played in the next one. Stopping joins the
 * worker before it touches anything the two share, and precedes each new preparation.
 */
#include "audio/capture/SystemAudioCapture.h"

#include "audio/capture/StreamMixer.h"
#include "core/SpscRing.h"
#include "platform/PlaybackMonitor.h"
#include "platform/Threads.h"

#include <optional>
#include <thread>

namespace corvane
{
namespace
{
using namespace std::chrono_literals;
using platform::PlaybackMonitor;
using Outcome = PlaybackMonitor::Outcome;
using Category = SystemAudioCapture::Category;
using Result = SystemAudioCapture::Result;

constexpr auto serverTimeLimit = 5s;

// Shorter, as the user is only looking at the list and the window waits meanwhile.
constexpr auto enquiryTimeLimit = 3s;

// How often the worker hands on silence while nobody plays, and looks whether the application still runs.
constexpr auto passInterval = 10ms, exitCheckInterval = 100ms;

// A sound server delivers less evenly than a driver: packets come late, and then in a bunch.
constexpr int bufferFrames = 3 * PlaybackMonitor::packetFrames;

// The numbers that users quote to us, the same on every system.
constexpr auto noSystemSupport = (std::int32_t) 0x8007047e, invalidArgument = (std::int32_t) 0x80070057,
               notFound = (std::int32_t) 0x80070490, processEnded = (std::int32_t) 0x8007042b,
               timedOut = (std::int32_t) 0x800705b4, unexpected = (std::int32_t) 0x8000ffff;

constexpr Result noServer { Category::unsupported, noSystemSupport,
                            "System audio capture requires a running PulseAudio or PipeWire sound server." };
constexpr Result notPrepared { Category::notPrepared, unexpected, "Prepare system audio before starting it." };
constexpr Result activationTimedOut { Category::systemFailure, timedOut,
                                      "System audio activation was cancelled or timed out. Retry explicitly." };
constexpr Result startTimedOut { Category::systemFailure, timedOut,
                                 "Starting system audio timed out. Retry explicitly." };
constexpr Result invalidSelection { Category::invalidSelection, invalidArgument,
                                    "Select an available application outside Corvane's process tree." };
constexpr Result cannotOpen {
    Category::applicationGone, notFound,
    "Cannot open the selected application. Select an accessible running instance explicitly."
};
constexpr Result instanceChanged { Category::applicationGone, processEnded,
                                   "The selected application instance has changed. Select it again explicitly." };
constexpr Result exitedWhilePreparing { Category::applicationGone, processEnded,
                                        "The selected application has exited. Select its new instance explicitly." };
constexpr Result exited { Category::applicationGone, processEnded,
                          "The selected application has exited. Select it again explicitly." };

// The record may stem from a list made some time ago, so the process is identified again. No
// process under that id gives `cannotOpen`, another one under the same id gives `instanceChanged`,
// and a default Result means that the selection still holds.
Result checkSelection (const CaptureApplication& application)
{
    if (! parseApplicationId (application.id) || application.processId == 0 || application.creationTime == 0
        || application.imagePath.empty() || isRelatedToUs (application.processId))
        return invalidSelection;

    const auto present = identifyProcess (application.processId);

    if (present.id.empty())
        return cannotOpen;

    return present.isSameInstance (application) ? Result {} : instanceChanged;
}
} // namespace

struct SystemAudioCapture::Impl final : PlaybackMonitor::Listener
{
    /** Only the audio thread may empty the ring, so it tells the frames of an earlier capture by their epoch. */
    struct Entry
    {
        StereoFrame frame;
        std::uint64_t epoch;
    };

    // Expects a stopped state, which both callers establish. The connection stays local until
    // everything has succeeded, so after a failure there is no monitor and `format` keeps
    // returning its empty value.
    Result prepare (std::optional<CaptureApplication> application)
    {
        auto connection = std::make_unique<PlaybackMonitor>();

        if (const auto outcome = connection->connect (serverTimeLimit); outcome != Outcome::ok)
            return outcome == Outcome::timedOut ? activationTimedOut : noServer;

        if (const auto check = application ? checkSelection (*application) : Result {}; check.failed())
            return check;

        target = std::move (application);

        // The process can end between the check and this point. Dropping the target makes a later
        // `start` answer `notPrepared`, as nothing was prepared.
        if (targetHasExited())
        {
            target.reset();
            return exitedWhilePreparing;
        }

        monitor = std::move (connection);
        prepared = true;
        return {};
    }

    Result launch()
    {
        // Must exist before `follow` is given this listener, because `received` and `ended` use
        // the mixer without checking for it. Its clock starts here too, so no silence is owed for
        // the time since preparation.
        mixer.emplace (PlaybackMonitor::sampleRate, SteadyClock::now());

        if (const auto outcome = monitor->follow (*this, serverTimeLimit); outcome == Outcome::timedOut)
            return startTimedOut;
        else if (outcome == Outcome::failed)
            return { Category::systemFailure, monitor->errorCode(), "Cannot start system audio capture." };

        try
        {
            // Set before the thread exists. Set afterwards, it could overwrite the false of a
            // worker that has already finished. If the thread cannot be created, `start` calls
            // `stop`, which clears it again.
            running = true;
            worker = std::jthread ([this] (std::stop_token stop) { work (stop); });
            return {};
        }
        catch (const std::system_error& error)
        {
            return { Category::systemFailure, error.code().value(), "Cannot create the system audio worker." };
        }
    }

    void work (std::stop_token stop)
    {
        platform::setCurrentThreadName ("Corvane sound capture");
        platform::requestRealtimePriority();

        const auto ownEpoch = epoch.load();
        auto lastExitCheck = SteadyClock::now();

        while (! stop.stop_requested() && monitor->dispatch (passInterval, serverTimeLimit) == Outcome::ok)
        {
            const auto now = SteadyClock::now();
            deliver (mixer->take (now), ownEpoch);

            // Asking for the process status on every pass would be needless work, so it happens at
            // most about ten times a second.
            if (now - lastExitCheck < exitCheckInterval)
                continue;

            if (targetHasExited())
                break;

            lastExitCheck = now;
        }

        // Reached on a stop request, a failed dispatch or the end of the application. Raising the
        // epoch makes the frames still in the ring stale, so `read` falls silent. The target
        // stays, which lets a later `start` report `exited` rather than `notPrepared`.
        ++epoch;
        prepared = false;
        running = false;
    }

    void deliver (std::span<const StereoFrame> frames, std::uint64_t ownEpoch)
    {
        // Counts frames that the ring then refuses as well: 480 frames with 100 refused add 480
        // here and 100 to `dropped`. A full ring loses the newest frames, since only the reader
        // may remove old ones.
        captured += std::ssize (frames);

        for (const auto& frame : frames)
            if (! ring.push ({ frame, ownEpoch }))
                ++dropped;
    }

    // False without a target, as the whole system cannot exit. The creation time exposes a new
    // process that has taken over the id, and a process that cannot be inspected counts as gone.
    bool targetHasExited() const
    {
        if (! target)
            return false;

        const auto status = platform::processStatus (target->processId);
        return ! status || status->creationTime != target->creationTime;
    }

    bool wants (platform::ProcessId player) override
    {
        // Comes before the target is considered, so our own sound and that of our child processes
        // stays out of both kinds of capture.
        if (isInProcessTree (player, platform::currentProcessId()))
            return false;

        return ! target || (isInProcessTree (player, target->processId) && ! targetHasExited());
    }

    void received (PlaybackMonitor::StreamId id, std::span<const float> samples) override { mixer->add (id, samples); }
    void ended (PlaybackMonitor::StreamId id) override { mixer->end (id); }

    SpscRing<Entry, 8192> ring;
    std::atomic<std::uint64_t> epoch { 1 };
    std::atomic<bool> prepared { false }, running { false };
    std::atomic<std::int64_t> captured { 0 }, dropped { 0 };

    // Changed only while there is no worker
    std::optional<CaptureApplication> target; ///< none for the whole system
    std::unique_ptr<PlaybackMonitor> monitor;
    std::optional<StreamMixer> mixer;

    // Declared last and so destroyed first: its destructor joins the thread while the ring,
    // monitor and mixer still exist.
    std::jthread worker;
};

SystemAudioCapture::SystemAudioCapture() : impl (std::make_unique<Impl>()) {}

SystemAudioCapture::~SystemAudioCapture()
{
    stop();
}

bool SystemAudioCapture::supported()
{
    return PlaybackMonitor().connect (enquiryTimeLimit) == Outcome::ok;
}

std::vector<CaptureApplication> SystemAudioCapture::applications()
{
    PlaybackMonitor monitor;

    if (monitor.connect (enquiryTimeLimit) != Outcome::ok)
        return {};

    // Connecting and listing each get the full limit, so a slow server can hold the caller for
    // about twice that. A failed connection looks the same as nobody playing.
    return applicationsOf (monitor.players (enquiryTimeLimit));
}

Result SystemAudioCapture::prepareApplication (const CaptureApplication& application)
{
    stop();
    return impl->prepare (application);
}

Result SystemAudioCapture::prepareSystem()
{
    stop();
    return impl->prepare (std::nullopt);
}

Result SystemAudioCapture::start()
{
    // Asked once, so that both decisions below rest on the same answer even if the application
    // ends in between.
    const auto targetHasExited = impl->targetHasExited();

    // An exited target takes precedence, because the worker clears `prepared` when it notices the
    // exit. Starting twice returns here without `stop`, so the running capture goes on
    // undisturbed.
    if (! targetHasExited && (! impl->prepared || impl->running))
        return notPrepared;

    const auto result = targetHasExited ? exited : impl->launch();

    if (result.failed())
        stop();

    return result;
}

void SystemAudioCapture::stop()
{
    // Assigning an empty jthread requests a stop and joins. It has to come first, as the worker
    // uses the monitor and target until it returns and then writes the epoch and both flags
    // itself.
    impl->worker = {};
    impl->monitor.reset();
    impl->target.reset();

    // Stands in for emptying the ring, which only the reader may do. If a capture stamped its
    // frames 2, its worker leaves 3 and this makes 4, so the old frames match no later capture.
    ++impl->epoch;
    impl->prepared = false;
    impl->running = false;
    impl->captured = 0;
    impl->dropped = 0;
}

bool SystemAudioCapture::read (float out[2]) noexcept
{
    out[0] = out[1] = 0.0f;

    // The size is taken once, so a call makes a bounded number of pops even while the worker keeps
    // pushing. Stale frames are skipped within the same call. As nobody else pops, the ring cannot
    // run empty under the loop and `pop` can be dereferenced unchecked.
    for (auto waiting = impl->ring.size(); waiting > 0; --waiting)
    {
        if (const auto entry = *impl->ring.pop(); entry.epoch == impl->epoch)
        {
            out[0] = entry.frame.left;
            out[1] = entry.frame.right;
            return true;
        }
    }

    return false;
}

CaptureFormat SystemAudioCapture::format() const noexcept
{
    // Follows the monitor, not the worker, so the format remains available after the worker has
    // ended, until `stop`.
    return impl->monitor ? CaptureFormat { PlaybackMonitor::sampleRate, bufferFrames } : CaptureFormat {};
}

std::int64_t SystemAudioCapture::capturedFrames() const noexcept
{
    return impl->captured;
}

std::int64_t SystemAudioCapture::droppedFrames() const noexcept
{
    return impl->dropped;
}

bool SystemAudioCapture::running() const noexcept
{
    return impl->running;
}

bool SystemAudioCapture::alive() const noexcept
{
    // True from preparation on, before `start` as well. Looking up the process here notices an
    // exit that the worker has yet to see.
    return impl->prepared && ! impl->targetHasExited();
}

} // namespace corvane
