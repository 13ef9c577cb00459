/*
 * Measures processor time, start-up time and memory and adds them as rows to the bench's report.
 * Micro-benchmarks run as separate programs whose JSON results are read back. The window and a
 * room of eight are measured on real client processes, which a `Usage` watches for some seconds.
 * Whatever makes a figure meaningless is thrown as an exception, which ends the run.
 */
#include "Measurements.h"
#include "Participant.h"
#include "Signals.h"
#include "Usage.h"

#include "core/SteadyClock.h"
#include "support/MeetingServer.h"

#include <thread>

namespace corvane::test
{
namespace
{
/** Most of what Corvane costs is waking up, and machines differ tenfold in that. */
double wakeUpCostUs()
{
    // `std::clock` counts processor time, so the sleeping itself adds nothing. 5 ms of it over
    // 1000 sleeps gives 5 us for one.
    constexpr int sleeps = 1000;
    const auto start = std::clock();

    for (int i = 0; i < sleeps; ++i)
        std::this_thread::sleep_for (1ms);

    return 1.0e6 * double (std::clock() - start) / CLOCKS_PER_SEC / sleeps;
}

void reportLoad (Report& report, const juce::String& situation, const Usage& usage, double limit)
{
    // In per cent of one core, like `usage.load`. Threads below it get no row of their own but are
    // still part of the total above.
    constexpr double notableLoad = 0.8;
    report.add (situation + ": share of a core", usage.load, "%", 1, limit);

    for (const auto& [thread, load] : usage.threadLoads)
        if (load >= notableLoad)
            report.add ("- " + thread, load, "%");

    report.add ("- wake-ups a second", usage.wakeUpsPerSecond, "", 0);
}
} // namespace

void measureParts (Bench& bench)
{
    bench.report.add ("this machine: processor time for one sleep and wake-up", wakeUpCostUs(), "us");

    for (const juce::String layer : { "audio", "plugins", "rtc", "meeting", "ui" })
    {
        const TempFolder temp;
        const auto program = platform::programFolder().getChildFile (layer + "_bench").getFullPathName();
        const auto run = runProgram ({ program.toStdString(), { "--benchmark_out=" + temp.path ("results") } });
        const auto results = juce::JSON::parse (temp.file ("results"))["benchmarks"];

        if (run.exitCode != 0 || ! results.isArray())
            throw std::runtime_error (run.output.toStdString());

        for (const auto& result : *results.getArray())
        {
            // A benchmark that calls `SkipWithError`, as `wholeBlock` does without its recordings,
            // leaves the exit code at 0, so its error has to be looked for in the results.
            if (result["error_occurred"])
                throw std::runtime_error (result["error_message"].toString().toStdString());

            // The library appends run settings to a name: "wholeBlock/48000/min_time:2.000"
            // becomes "wholeBlock/48000". A name without them stays whole.
            const auto name = result["name"].toString().upToFirstOccurrenceOf ("/iterations", false, false);
            bench.report.add (layer + ": " + name.upToFirstOccurrenceOf ("/min_time", false, false),
                              result["real_time"], result["time_unit"]);
        }
    }
}

void measureWindow (Bench& bench)
{
    constexpr int starts = 5;
    Person user (bench.display);
    std::vector<double> seconds;

    for (int run = 0; run < starts; ++run)
    {
        // Quitting comes before the clock starts and is skipped in the first round. The last start
        // is not followed by a quit, because that process is watched below.
        if (run > 0)
            user.quit();

        const auto start = SteadyClock::now();
        user.start();
        seconds.push_back (std::chrono::duration<double> (SteadyClock::now() - start).count());
    }

    bench.report.add ("start to a window that answers", median (seconds), "s", 2, 1.5);

    std::this_thread::sleep_for (2s);
    reportLoad (bench.report, "window open, audio off", Usage (user.process->id(), 8s), 3.0);
}

void measureMeetingOfEight (Bench& bench)
{
    constexpr int people = 8;

    const MeetingServer server;
    // A deque, because its elements stay where they are as it grows: JACK's callbacks hold the
    // address of each card.
    std::deque<Participant> room;

    for (int i = 1; i <= people; ++i)
        room.emplace_back (bench.display, "member" + std::to_string (i), server.url());

    auto& watched = room.back();
    const auto invitation = room.front().host();

    for (auto guest = room.begin() + 1; guest != room.end(); ++guest)
        guest->join (invitation);

    // A client that had not reached everybody would be too cheap.
    for (auto& speaker : room)
    {
        if (&speaker == &watched)
            continue;

        const auto isHeard = [&] { return peak (watched.card.heard (watched.card.now(), 50ms)) > 0.005f; };
        // The previous speaker's tone must have died away first, or it would pass for this one's.
        const bool wasSilent = waitUntil (std::not_fn (isHeard));
        speaker.card.play (steadyTone);

        if (! wasSilent || ! waitUntil (isHeard))
            throw std::runtime_error (speaker.card.microphoneName + " cannot be heard");

        speaker.card.play (nullptr);
    }

    for (auto& member : room)
        member.card.play (melody);

    std::this_thread::sleep_for (3s);
    // Blocks for the ten seconds while all eight play, the watched one too. Memory is read at
    // their end.
    const Usage usage (watched.person.process->id(), 10s);
    bench.report.add ("one client of eight: memory", usage.residentMegabytes, "MB", 0, 400.0);
    reportLoad (bench.report, "one client of eight", usage, 50.0);
}

} // namespace corvane::test
