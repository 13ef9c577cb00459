/*
 * Runs a meeting participant against a simulated sound device and gives tests calls that wait for
 * what they expect. A device thread sends the participant's two tones through the bridge block by
 * block and keeps the latest 0.4 seconds of what comes back. The waiting calls poll either the
 * session's snapshot or the levels measured in that sound, for up to 60 seconds. One lock guards
 * both the sound and the reported records, as they are written on other threads than the test's.
 */
#include "meeting/Member.h"

#include "platform/Threads.h"
#include "support/Wait.h"

#include <cmath>
#include <numbers>

namespace corvane::test
{
namespace
{

using Snapshot = MeetingSession::Snapshot;

constexpr int blockSize = 512;
constexpr double memorySeconds = 0.4;
constexpr double fullLevelTolerance = 0.12; // about 1 dB
// 0.125 / 20 = 0.00625, so a tone counts as gone at a twentieth of its level, not only at exact
// zero.
constexpr double inaudible = Member::toneLevel / 20;

testing::AssertionResult failureIn (const Snapshot& snapshot)
{
    return testing::AssertionFailure() << "status: " << snapshot.status << "\nstage: " << snapshot.stage
                                       << "\nlast error: " << snapshot.lastError << "\n"
                                       << snapshot.peerDetails << "\n";
}

} // namespace

// Number 0 plays 400 and 520 Hz, number 1 plays 640 and 760 Hz. All tones of the ten members are
// thus at least 120 Hz apart, and a measured level can be traced to one member and one side.
Member::Member (int number, double sampleRate)
    : name ("Member " + juce::String (number)), leftHz (400 + 240 * number), rightHz (leftHz + 120), rate (sampleRate)
{
    bridge.deviceRate = rate;
    bridge.deviceBlockSize = blockSize;
    // Started in the body, when every member exists and the bridge has its rate and block size,
    // because the thread uses them at once.
    device = std::jthread ([this] (const std::stop_token& stop) { runDevice (stop); });

    session.setDiagnosticSink (
        [this] (std::uint64_t diagnosticSession, DiagnosticLog::Event type, const juce::var& fields)
        {
            const std::scoped_lock guard (lock);
            reported.push_back ({ diagnosticSession, type, fields });
        });
}

void Member::runDevice (const std::stop_token& stop)
{
    platform::requestRealtimePriority();

    const std::chrono::duration<double> period (blockSize / rate);
    const auto tone = [&] (double hertz, std::int64_t frame)
    { return float (toneLevel * std::sin (2 * std::numbers::pi * hertz * double (frame) / rate)); };

    auto due = SteadyClock::now();

    for (std::int64_t frame = 0; ! stop.stop_requested(); std::this_thread::sleep_until (due))
    {
        // Held for the whole block but released before the sleep, which belongs to the loop's
        // step. Tests can therefore read the sound between blocks.
        const std::scoped_lock guard (lock);
        const auto live = bridge.beginBlock (steadyNowNs());

        for (int i = 0; i < blockSize; ++i, ++frame)
        {
            // The frame count goes on while nothing is sent, so a tone that resumes is in the
            // phase it would have had.
            if (live && playing)
                bridge.send (tone (leftHz, frame), tone (rightHz, frame));

            const auto heard = bridge.receive();
            heardLeft.push_back (heard.left);
            heardRight.push_back (heard.right);
        }

        for (auto* channel : { &heardLeft, &heardRight })
            while (double (channel->size()) > memorySeconds * rate)
                channel->pop_front();

        // Like a real device, it does not make up for a long stall.
        due = std::max (due, SteadyClock::now() - 30ms) + std::chrono::round<SteadyClock::duration> (period);
    }
}

void Member::forgetSound()
{
    // The measurement waits for a nearly full window, so after this it needs about 0.4 seconds of
    // new sound before it can succeed.
    const std::scoped_lock guard (lock);
    heardLeft.clear();
    heardRight.clear();
}

juce::String Member::id() const
{
    // Empty if no participant appears within the wait.
    return reaches ([] (const Snapshot& s) { return ! s.participants.empty(); }) ? snapshot().participants[0].id : "";
}

testing::AssertionResult Member::reaches (const std::function<bool (const Snapshot&)>& condition) const
{
    return waitUntil ([&] { return condition (snapshot()); }, 60s) ? testing::AssertionSuccess()
                                                                   : failureIn (snapshot());
}

testing::AssertionResult Member::connectsTo (int peers) const
{
    return reaches ([=] (const Snapshot& s)
                    { return s.live && int (s.peerCount) == peers && s.connectedPeers == peers; });
}

testing::AssertionResult Member::ends() const
{
    return reaches ([] (const Snapshot& s) { return ! s.active; });
}

testing::AssertionResult Member::waitForLevels (const Member& other,
                                                const std::function<bool (const Levels&)>& wanted) const
{
    Levels levels {};

    const auto measure = [&]
    {
        // Only the copying happens under the lock. The analysis takes longer and would hold up the
        // device thread.
        std::unique_lock guard (lock);
        const std::vector left (heardLeft.begin(), heardLeft.end()), right (heardRight.begin(), heardRight.end());
        guard.unlock();

        // The window is trimmed to a whole number of samples, which can lie just under the limit.
        // At 48000 Hz it is full at 19200 samples, and the extra one lets a rounded-down length
        // pass.
        if (double (left.size() + 1) < memorySeconds * rate)
            return false;

        levels = { steadyToneAmplitude (left, other.leftHz, rate), steadyToneAmplitude (right, other.rightHz, rate),
                   steadyToneAmplitude (right, other.leftHz, rate), steadyToneAmplitude (left, other.rightHz, rate) };

        if (wanted (levels))
            return true;

        // Measuring without a pause would take a whole core from the meeting.
        std::this_thread::sleep_for (100ms);
        return false;
    };

    if (waitUntil (measure, 60s))
        return testing::AssertionSuccess();

    return failureIn (snapshot()) << name << " has " << other.name << " at " << levels.left << " left, " << levels.right
                                  << " right, crossed " << levels.leftOnRight << " and " << levels.rightOnLeft;
}

testing::AssertionResult Member::hears (const Member& other) const
{
    // The tolerance is relative: with 0.125 sent, levels between 0.11 and 0.14 count as full.
    const auto isFull = [] (double level) { return std::abs (level / toneLevel - 1) < fullLevelTolerance; };

    return waitForLevels (
        other, [&] (const Levels& l)
        { return isFull (l.left) && isFull (l.right) && std::max (l.leftOnRight, l.rightOnLeft) < inaudible; });
}

testing::AssertionResult Member::stopsHearing (const Member& other) const
{
    return waitForLevels (other, [] (const Levels& l) { return std::max (l.left, l.right) < inaudible; });
}

std::vector<Member::Record> Member::records (DiagnosticLog::Event type) const
{
    const std::scoped_lock guard (lock);
    std::vector<Record> matching;
    std::ranges::copy_if (reported, std::back_inserter (matching), [=] (const Record& r) { return r.type == type; });
    return matching;
}

} // namespace corvane::test
