/*
 * Records what other processes play through a PulseAudio server, one recording stream per
 * playback. After connect(), players() takes a single survey of the playbacks, while follow()
 * subscribes to changes and sets up the first recordings. From then on the caller must keep
 * calling dispatch(), which runs one round of the connection, forgets ended recordings, applies a
 * finished survey and begins the next. The callbacks run inside the main loop's dispatch, on the
 * caller's thread, so the state they share in Impl needs no lock.
 */
#include "platform/PlaybackMonitor.h"

#include "core/SteadyClock.h"

#include <charconv>
#include <cstring>
#include <map>
#include <optional>

#include <pulse/pulseaudio.h>

namespace corvane::platform
{
namespace
{
using namespace std::chrono_literals;
using Outcome = PlaybackMonitor::Outcome;

// Asking again shows that the server is alive, and retries a recording that could not be set up.
constexpr auto surveyInterval = 1s;

constexpr pa_sample_spec recordingFormat { PA_SAMPLE_FLOAT32NE, PlaybackMonitor::sampleRate, 2 };
constexpr std::uint32_t serverDefault = UINT32_MAX;

struct Closer
{
    void operator() (pa_mainloop* loop) const { pa_mainloop_free (loop); }

    void operator() (pa_context* context) const
    {
        pa_context_disconnect (context);
        pa_context_unref (context);
    }

    void operator() (pa_stream* stream) const
    {
        // Disconnecting is not immediate, so the callback goes first and no late packet can reach
        // the owner.
        pa_stream_set_read_callback (stream, nullptr, nullptr);
        pa_stream_disconnect (stream);
        pa_stream_unref (stream);
    }
};

template <typename Object>
using Owned = std::unique_ptr<Object, Closer>;

/** The answer comes through a callback; a request that cannot be sent shows in the state of the connection. */
void send (pa_operation* request)
{
    if (request != nullptr)
        pa_operation_unref (request);
}

/** 0 when the properties name no process. */
ProcessId processOf (const pa_proplist* properties)
{
    // Stays 0 when the text does not begin with a number, as from_chars then leaves it untouched.
    ProcessId id = 0;

    if (const auto* text = pa_proplist_gets (properties, PA_PROP_APPLICATION_PROCESS_ID))
        std::from_chars (text, text + std::strlen (text), id);

    return id;
}

struct Playback
{
    ProcessId process;
    std::uint32_t monitorSource;
    bool paused;
};

/** What the server knows of its players, put together from three lists that it sends in this order. */
struct Survey
{
    void add (const pa_sink_info& sink) { monitorOfSink[sink.index] = sink.monitor_source; }
    void add (const pa_client_info& client) { processOfClient[client.index] = processOf (client.proplist); }

    void add (const pa_sink_input_info& stream)
    {
        const auto named = processOf (stream.proplist);
        // The stream's own properties win over its client's. A client missing from the list gets
        // an entry of 0 here and so counts as no process.
        const auto process = named != 0 ? named : processOfClient[stream.client];

        // A stream of no process is the server's own plumbing, such as the output of an equaliser. It repeats what
        // others play, ourselves among them, and recording it would send the meeting its own echo.
        if (process != 0 && monitorOfSink.contains (stream.sink))
            playbacks[stream.index] = { process, monitorOfSink[stream.sink], stream.corked != 0 };
    }

    std::map<std::uint32_t, std::uint32_t> monitorOfSink;
    std::map<std::uint32_t, ProcessId> processOfClient;
    std::map<PlaybackMonitor::StreamId, Playback> playbacks;
    // Sinks, clients and sink inputs; each list counts once, when its end arrives.
    int listsAwaited = 3;
};
} // namespace

struct PlaybackMonitor::Impl
{
    /** Runs the connection until the condition holds. */
    Outcome await (Milliseconds timeout, auto condition)
    {
        const auto deadline = SteadyClock::now() + timeout;

        while (! condition())
        {
            // Rounded up, so that a remaining 0.3 ms still gets a wait of 1 ms instead of counting
            // as timed out.
            const auto left = std::chrono::ceil<Milliseconds> (deadline - SteadyClock::now());

            if (left <= 0ms)
                return Outcome::timedOut;

            if (! iterate (left))
                return Outcome::failed;
        }

        return Outcome::ok;
    }

    bool iterate (Milliseconds wait)
    {
        // The main loop takes its wait in microseconds: 20 ms becomes 20000. The connection is
        // checked again at the end because the dispatch itself may bring the news that it was
        // lost.
        return isConnected() && pa_mainloop_prepare (loop.get(), (int) std::chrono::microseconds (wait).count()) >= 0
               && pa_mainloop_poll (loop.get()) >= 0 && pa_mainloop_dispatch (loop.get()) >= 0 && isConnected();
    }

    bool isConnected() const { return context && PA_CONTEXT_IS_GOOD (pa_context_get_state (context.get())); }

    void beginSurvey()
    {
        // Generic, so that one lambda serves the three lists, with the overload of add() chosen by
        // the type of the entry. A null entry marks the end of a list, also of one that failed.
        constexpr auto collect = [] (pa_context*, const auto* entry, int, void* self)
        {
            auto& pending = *static_cast<Impl*> (self)->survey;

            if (entry != nullptr)
                pending.add (*entry);
            else
                --pending.listsAwaited;
        };

        survey.emplace();
        // Cleared before the questions go out, so that a change noted while the answers are on
        // their way leads to another survey.
        playersChanged = false;
        // The order matters: a sink input is judged on arrival, by the sinks and clients already
        // collected.
        send (pa_context_get_sink_info_list (context.get(), collect, this));
        send (pa_context_get_client_info_list (context.get(), collect, this));
        send (pa_context_get_sink_input_info_list (context.get(), collect, this));
    }

    bool surveyComplete() const { return survey && survey->listsAwaited == 0; }

    Outcome awaitSurvey (Milliseconds timeout)
    {
        beginSurvey();
        return await (timeout, [this] { return surveyComplete(); });
    }

    void applySurvey()
    {
        for (const auto& [id, playback] : survey->playbacks)
        {
            // A playback that the listener declines is offered again with each later survey, as
            // nothing remembers the refusal.
            if (! recordings.contains (id) && listener->wants (playback.process))
                record (id, playback.monitorSource);

            // The recording itself stays, and goes on delivering once the playback resumes. The
            // listener hears this again with each survey that finds the playback paused.
            if (playback.paused)
                listener->ended (id);
        }

        // An empty survey is what lets dispatch() begin the next one.
        survey.reset();
        lastAnswer = SteadyClock::now();
    }

    void record (StreamId id, std::uint32_t monitorSource)
    {
        // A frame is two floats, 8 bytes, so packets of 480 frames, for example, would make 3840
        // bytes. Only this fragment size is asked for; the other values are left to the server.
        const auto packetBytes = (std::uint32_t) (packetFrames * pa_frame_size (&recordingFormat));
        const pa_buffer_attr buffering { serverDefault, serverDefault, serverDefault, serverDefault, packetBytes };

        // If it were moved to another source, the recording would take in everything that plays there.
        const auto flags = (pa_stream_flags_t) (PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);

        Owned<pa_stream> stream (pa_stream_new (context.get(), "Application sound", &recordingFormat, nullptr));

        // The monitor stream must be set before connecting; it narrows the recording from all that
        // the sink plays to this one playback. On failure the id stays out of the recordings, so
        // the next survey tries again.
        if (! stream || pa_stream_set_monitor_stream (stream.get(), id) < 0
            || pa_stream_connect_record (stream.get(), std::to_string (monitorSource).c_str(), &buffering, flags) < 0)
            return;

        pa_stream_set_read_callback (
            stream.get(), [] (pa_stream* ready, std::size_t, void* self) { static_cast<Impl*> (self)->drain (ready); },
            this);
        recordings[id] = std::move (stream);
    }

    void drain (pa_stream* stream)
    {
        const void* data = nullptr;
        std::size_t bytes = 0;

        // Zero bytes mean that the buffer is empty. A gap has a size but no data, and must be
        // dropped like any packet or the loop would meet it again.
        while (pa_stream_peek (stream, &data, &bytes) == 0 && bytes > 0)
        {
            // A copy, as the server's memory need not be aligned; no data stands for a stretch of silence.
            packet.assign (bytes / sizeof (float), 0.0f);

            if (data != nullptr)
                std::memcpy (packet.data(), data, std::span (packet).size_bytes());

            // The id of the playback, the same one that ended() reports. The packet is reused for
            // the next fragment, so its contents last only for this call.
            listener->received (pa_stream_get_monitor_stream (stream), packet);
            pa_stream_drop (stream);
        }
    }

    void dropEndedRecordings()
    {
        // Streams are freed here, between rounds of the main loop, and not from within one of
        // their own callbacks. One that is still being set up counts as good and is kept.
        std::erase_if (recordings,
                       [this] (const auto& recording)
                       {
                           const auto state = pa_stream_get_state (recording.second.get());

                           if (PA_STREAM_IS_GOOD (state))
                               return false;

                           listener->ended (recording.first);
                           return true;
                       });
    }

    // The order of these three is needed: members are destroyed in reverse, so the streams go
    // before their context and the context before the loop that it runs on.
    Owned<pa_mainloop> loop { pa_mainloop_new() };
    Owned<pa_context> context;
    std::map<StreamId, Owned<pa_stream>> recordings;

    Listener* listener = nullptr;
    std::optional<Survey> survey; ///< while one is under way
    bool playersChanged = false;
    // askedAt is set by dispatch() alone, and counts only while a survey is under way.
    SteadyClock::time_point askedAt, lastAnswer;
    std::vector<float> packet;
};

PlaybackMonitor::PlaybackMonitor() : impl (std::make_unique<Impl>()) {}

PlaybackMonitor::~PlaybackMonitor() = default;

Outcome PlaybackMonitor::connect (Milliseconds timeout)
{
    if (impl->loop)
        impl->context.reset (pa_context_new (pa_mainloop_get_api (impl->loop.get()), "Corvane"));

    auto* context = impl->context.get();

    // Without autospawn, a missing server is a failure and not a reason to start one.
    if (context == nullptr || pa_context_connect (context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return Outcome::failed;

    return impl->await (timeout, [context] { return pa_context_get_state (context) == PA_CONTEXT_READY; });
}

// One entry for each playback, so a process with two streams appears twice. Empty on a failure or
// timeout as well as when nothing plays.
std::vector<ProcessId> PlaybackMonitor::players (Milliseconds timeout)
{
    std::vector<ProcessId> processes;

    if (impl->awaitSurvey (timeout) == Outcome::ok)
        for (const auto& [id, playback] : impl->survey->playbacks)
            processes.push_back (playback.process);

    return processes;
}

// Needs a connection that is ready. The listener is kept by address and must outlive the
// dispatching that follows.
Outcome PlaybackMonitor::follow (Listener& listener, Milliseconds timeout)
{
    constexpr auto noteChange = [] (pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self)
    { static_cast<Impl*> (self)->playersChanged = true; };

    impl->listener = &listener;
    pa_context_set_subscribe_callback (impl->context.get(), noteChange, impl.get());
    // Subscribed before the first survey, so that a playback that starts in between is not missed.
    send (pa_context_subscribe (impl->context.get(), PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));

    const auto outcome = impl->awaitSurvey (timeout);

    if (outcome == Outcome::ok)
        impl->applySurvey();

    return outcome;
}

// Patience includes the interval between surveys: with 5 s, an answer is overdue 4 s after its
// question, as up to 1 s of silence may have passed before that.
Outcome PlaybackMonitor::dispatch (Milliseconds wait, Milliseconds patience)
{
    if (! impl->iterate (wait))
        return Outcome::failed;

    // Before the survey is applied, so that a playback whose recording broke off can be recorded
    // anew at once.
    impl->dropEndedRecordings();

    if (impl->surveyComplete())
        impl->applySurvey();

    const auto now = SteadyClock::now();

    if (! impl->survey && (impl->playersChanged || now - impl->lastAnswer >= surveyInterval))
    {
        impl->beginSurvey();
        impl->askedAt = now;
    }

    // Counted from the question, so that a pause of our own is not blamed on the server.
    return impl->survey && now - impl->askedAt > patience - surveyInterval ? Outcome::timedOut : Outcome::ok;
}

int PlaybackMonitor::errorCode() const
{
    return impl->context ? pa_context_errno (impl->context.get()) : PA_ERR_INTERNAL;
}

} // namespace corvane::platform
