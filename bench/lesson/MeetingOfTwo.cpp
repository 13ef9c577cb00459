/*
 * Holds a lesson between two real clients and reports how late, how evenly and how intact the
 * sound arrives. The teacher's card plays a known signal, the student's card records it, and the
 * position of the sound in the recording gives the figure. Both cards share the JACK server's
 * clock, so frames of one can be compared with frames of the other. The steps build on each other:
 * joining comes first, and the first delay is what later ones are compared with.
 */
#include "Measurements.h"
#include "Participant.h"
#include "Signals.h"
#include "Usage.h"

#include "core/SteadyClock.h"
#include "rtc/AudioPump.h"
#include "support/MeetingServer.h"
#include "support/PrivateNetwork.h"

#include <thread>

namespace corvane::test
{
namespace
{
using std::this_thread::sleep_for;

// Twelve pulses, of which the median is taken, so a few lost or late ones do not shift the
// reading.
constexpr auto readingTime = 6s;

/** The teacher plays and the student listens. */
class Lesson
{
public:
    explicit Lesson (Bench& bench)
        : report (bench.report),
          teacher (bench.display, "teacher", server.url()),
          student (bench.display, "student", server.url())
    {
    }

    void join()
    {
        const auto invitation = teacher.host();
        // Already sounding when the student joins, so that the first sound depends on joining
        // alone.
        teacher.card.play (steadyTone);

        // The recording starts at the frame in which Return was pressed, so an onset's position is
        // the time since then: 57600 frames are 1.2 s. Without any onset `median` throws.
        const auto sounds = onsets (student.card.heard (student.join (invitation), 5s));
        report.add ("pressing join to first sound", median ({ sounds.begin(), sounds.end() }) / cardRate, "s", 2, 2.0);
    }

    void firstDelay()
    {
        firstDelayMs = delayMs();
        report.add ("one program's input to the other's output", firstDelayMs, "ms", 1, 65.0);
        reportStages (firstDelayMs);
    }

    void followDelayUntil (SteadyClock::time_point end)
    {
        auto least = firstDelayMs, most = firstDelayMs;

        // A reading takes up to 7.5 s, 1.5 s of lead included, so one that begins with twelve
        // seconds left is over before `end`.
        while (SteadyClock::now() + 2 * readingTime < end)
            std::tie (least, most) = std::minmax ({ least, most, delayMs() });

        std::this_thread::sleep_until (end);
        report.add ("delay through the lesson, at least", least, "ms");
        report.add ("delay through the lesson, at most", most, "ms");
    }

    void laterDelay (const juce::String& when)
    {
        const auto laterMs = delayMs();
        report.add ("delay " + when, laterMs, "ms");
        report.add ("- waiting in the jitter buffer", student.packetWaitMs(), "ms");
        report.add ("- distance from the first delay", std::abs (laterMs - firstDelayMs), "ms", 1, 5.0);
    }

    void clicks()
    {
        // The pulses of the last reading would otherwise be taken for clicks.
        teacher.card.play (nullptr);
        teacher.toggleMetronome();
        sleep_for (2s);

        const auto start = teacher.card.now();
        const auto teachers = onsets (teacher.card.heard (start, 10s));
        // This stretch has already passed when the teacher's recording returns, but the card's
        // history still holds it.
        const auto students = onsets (student.card.heard (start, 10s));
        teacher.toggleMetronome();

        // Two of the teacher's clicks are cut off below, so three are the least that leave one to
        // compare.
        if (teachers.size() < 3 || students.empty())
            throw std::runtime_error ("the metronome was not heard");

        // The first and the last one's partners may lie outside the recording.
        std::vector<double> apartMs;

        for (const auto click : std::span (teachers).subspan (1, teachers.size() - 2))
        {
            // Used as the projection, it picks the student's click nearest to this one. With the
            // teacher's at 96000 and the student's at 95980 and 120000, they are 20 frames or 0.42
            // ms apart.
            const auto distance = [click] (int other) { return std::abs (other - click); };
            apartMs.push_back (double (distance (std::ranges::min (students, {}, distance))) / framesPerMs);
        }

        report.add ("two participants' clicks apart, at worst", std::ranges::max (apartMs), "ms", 2, 2.0);
        report.add ("- median", median (apartMs), "ms", 2);
    }

    void load()
    {
        teacher.card.play (melody);
        student.card.play (melody);
        report.add ("one client of two: share of a core", Usage (student.person.process->id(), 10s).load, "%");
        student.card.play (nullptr);
    }

    void damage (int lossPercent, std::chrono::seconds length)
    {
        // Matches that many of a hundred UDP packets at random, none at 0, for as long as this
        // object lives. The run at 0 is the reference and has a limit.
        const PacketFilter loss ("meta l4proto udp numgen random mod 100 < " + std::to_string (lossPercent));
        teacher.card.play (steadyTone);
        sleep_for (1s);

        // The counter runs for the card's whole life, so the difference belongs to this recording.
        // It shows whether the machine, rather than the lost packets, may have damaged the tone.
        const auto lateBefore = student.card.lateCycles();
        report.add ("steady tone damaged at " + juce::String (lossPercent) + " % packet loss",
                    100.0 * damagedShare (student.card.heard (student.card.now(), length)), "%", 2,
                    lossPercent == 0 ? std::optional (0.0) : std::nullopt);
        report.add ("- late cycles of the sound server meanwhile", student.card.lateCycles() - lateBefore, "", 0);
    }

    void pauseStudentsAudio (std::chrono::seconds length)
    {
        student.person.click (Spot::audioButton);
        sleep_for (1s);

        // The teacher's pulses from the last delay reading go on meanwhile, so complete silence
        // proves that the student's audio has stopped. The second of grace above is part of
        // `length`.
        if (peak (student.card.heard (student.card.now(), length - 1s)) > 0.0f)
            throw std::runtime_error ("the audio did not stop");

        student.person.click (Spot::audioButton);
    }

    void lateCycles()
    {
        report.add ("late cycles of the sound server in the whole meeting", student.card.lateCycles(), "", 0);
    }

private:
    double delayMs()
    {
        teacher.card.play (pulses);
        // A pulse peaks at each multiple of the period, so a recording that starts at one shows
        // the delay directly. The start lies two to three periods ahead, which lets the previous
        // signal drain: at frame 50000 it is (2 + 3) * 24000 = 120000.
        const auto start = (student.card.now() / pulsePeriod + 3) * pulsePeriod;
        return median (pulseDelaysMs (student.card.heard (start, readingTime)));
    }

    void reportStages (double totalMs)
    {
        // The jitter buffer's share is measured, the others are fixed or computed. What they leave
        // of the total becomes the last row.
        const std::pair<const char*, double> stages[] {
            { "filling a packet", musicBlock::durationMs },
            { "Opus's look-ahead", 6.5 },
            { "waiting in the jitter buffer", student.packetWaitMs() },
            { "the playout ring", double (playoutTargetFrames (cardRate, cardBlockSize)) / framesPerMs },
        };

        for (const auto& [stage, milliseconds] : stages)
        {
            report.add (juce::String ("- ") + stage, milliseconds, "ms");
            totalMs -= milliseconds;
        }

        report.add ("- the rest", totalMs, "ms");
    }

    Report& report;
    // Declared before the participants, who need its URL when they are constructed and are gone
    // before it closes.
    const MeetingServer server;
    Participant teacher, student;
    double firstDelayMs = 0.0;
};
} // namespace

void measureMeetingOfTwo (Bench& bench)
{
    Lesson lesson (bench);
    // Counted from before joining, so the steps up to the damage test use up part of the lesson's
    // length.
    const auto end = SteadyClock::now() + bench.lessonLength;

    lesson.join();
    lesson.firstDelay();
    lesson.clicks();
    lesson.load();
    lesson.damage (0, 30s);

    lesson.followDelayUntil (end);
    lesson.laterDelay ("after " + juce::String (bench.lessonLength.count() / 60) + " minutes");
    lesson.pauseStudentsAudio (10s);
    lesson.laterDelay ("after audio was stopped for 10 s");

    // Last, because the jitter buffer may take minutes to forget a bad network.
    lesson.damage (2, 15s);
    lesson.damage (5, 15s);
    lesson.lateCycles();
}

} // namespace corvane::test
