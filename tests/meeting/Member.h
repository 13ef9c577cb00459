#pragma once

#include "audio/MeetingAudioBridge.h"
#include "meeting/MeetingSession.h"
#include "support/Tone.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

namespace corvane::test
{

/** One participant of a test meeting: a real session whose bridge is clocked in real time, as by a sound device.
    It plays a tone of its own on each channel and remembers what it hears and what its session reports. */
class Member
{
public:
    static constexpr double toneLevel = 0.125; ///< seven of them together do not clip

    struct Record
    {
        std::uint64_t session;
        DiagnosticLog::Event type;
        juce::var fields;
    };

    /** The number, 0 to 9, chooses the name and the tones. */
    explicit Member (int number = 0, double sampleRate = 48000.0);

    MeetingSession::Snapshot snapshot() const { return session.snapshot(); }

    /** Its participant id, once it has been admitted and has published itself. */
    juce::String id() const;

    /** Waits for a snapshot that satisfies the condition. A failure shows the state of the meeting. */
    testing::AssertionResult reaches (const std::function<bool (const MeetingSession::Snapshot&)>&) const;
    testing::AssertionResult connectsTo (int peers) const;
    testing::AssertionResult ends() const;

    /** Waits until the other's tones arrive at full level, each on its own side and not on the other. */
    testing::AssertionResult hears (const Member& other) const;

    /** Waits until the other's tones are gone. */
    testing::AssertionResult stopsHearing (const Member& other) const;

    /** Drops what it has heard so far, so that only new sound counts. */
    void forgetSound();

    std::vector<Record> records (DiagnosticLog::Event type) const;

    const juce::String name;
    const double leftHz, rightHz;
    MeetingAudioBridge bridge;

    /** While it is false nothing is sent, which saves the machine an encoder for each listener. */
    std::atomic<bool> playing { true };

private:
    struct Levels
    {
        double left, right, leftOnRight, rightOnLeft;
    };

    void runDevice (const std::stop_token&);
    testing::AssertionResult waitForLevels (const Member& other, const std::function<bool (const Levels&)>&) const;

    const double rate;
    mutable std::mutex lock;
    std::deque<float> heardLeft, heardRight;
    std::vector<Record> reported;
    std::jthread device;

public:
    /** Last, so that it ends before all that it writes to. */
    MeetingSession session { bridge };
};

} // namespace corvane::test
