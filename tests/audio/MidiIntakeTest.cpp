/*
 * Feeds a MidiIntake messages with explicit timestamps through its hardware and keyboard entrances
 * and checks what comes out one block later. The fixture moves its own clock, so an event queued
 * at `now` falls on the start of the block that nextBlock() then collects. Results are read from
 * the buffer that collect() returns and from the note state that publishNotes() leaves in the
 * shared bridge and meters.
 */
#include "audio/MidiIntake.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

using juce::MidiMessage;
using testing::ElementsAre;

constexpr std::int64_t millisecond = 1'000'000;

struct Midi : testing::Test
{
    /** One block of 10 ms. */
    const juce::MidiBuffer& nextBlock()
    {
        now += 10 * millisecond;
        const auto& events = intake.collect (480, 48000.0, now);
        intake.publishNotes (now);
        return events;
    }

    int velocity (size_t key) const { return bridge.heldVelocity.tryLoad()->at (key); }

    MeetingAudioBridge bridge;
    AudioMeters meters;
    MidiIntake intake { bridge, meters };
    std::int64_t now = 5000 * millisecond;
};

MidiMessage on (int channel, int velocity)
{
    return MidiMessage::noteOn (channel, 60, (juce::uint8) velocity);
}

MidiMessage controller (int number, int value = 0, int channel = 1)
{
    return MidiMessage::controllerEvent (channel, number, value);
}

TEST_F (Midi, EventsKeepTheirTimingWithinTheBlock)
{
    // At 48 samples per millisecond, 5 ms lands on 240. The event from 30 ms before the block is
    // late and moves to 0; the one at 50 ms lies beyond the block and moves to its last sample,
    // 479.
    for (const int ms : { -30, 0, 5, 50 })
        intake.queueFromHardware (on (1, 90), now + ms * millisecond);

    // Queued last but due at 1 ms, sample 48, so the two entrances must be merged by time.
    intake.queueFromKeyboard (61, true, now + millisecond);
    std::vector<int> offsets;

    for (const auto event : nextBlock())
        offsets.push_back (event.samplePosition);

    EXPECT_THAT (offsets, ElementsAre (0, 0, 48, 240, 479));
    EXPECT_EQ (bridge.noteOnCount[60], 4u);
    EXPECT_EQ (velocity (61), 100);
}

TEST_F (Midi, OnlyWellFormedChannelMessagesGetThrough)
{
    const juce::uint8 sysex[] { 1, 2, 3 }, badData[] { 0x90, 60, 0x80 };

    for (const auto& message : { MidiMessage::midiClock(), MidiMessage::songPositionPointer (3),
                                 MidiMessage::createSysExMessage (sysex, 3), MidiMessage (badData, 3) })
        intake.queueFromHardware (message, now);

    // -196 would turn into 60, a valid key, if it were cut down to a byte before its range is
    // checked.
    for (const int note : { -1, 128, -196 })
        intake.queueFromKeyboard (note, true, now);

    EXPECT_TRUE (nextBlock().isEmpty());

    intake.queueFromHardware (MidiMessage::programChange (3, 5), now);
    EXPECT_EQ ((*nextBlock().begin()).numBytes, 2);
}

TEST_F (Midi, KeysSoundAsPedalsAndControllersSay)
{
    const auto off = MidiMessage::noteOff (1, 60), down = controller (64, 64), up = controller (64, 63);

    const std::tuple<const char*, std::vector<MidiMessage>, int> cases[] {
        { "the loudest channel counts", { on (1, 40), on (2, 90), on (3, 50) }, 90 },
        { "velocity 0 releases", { on (1, 40), on (1, 0) }, 0 },
        { "the pedal keeps a released key", { on (1, 40), down, off }, 40 },
        { "until it is lifted", { on (1, 40), down, off, up }, 0 },
        { "lifting it spares a held key", { down, on (1, 40), up }, 40 },
        { "another channel's pedal", { on (1, 40), controller (64, 127, 2), off }, 0 },
        { "all notes off", { on (1, 40), controller (123) }, 0 },
        { "all notes off heeds the pedal", { on (1, 40), down, controller (123) }, 40 },
        { "all sound off does not", { on (1, 40), down, controller (120) }, 0 },
        { "resetting controllers lifts it", { on (1, 40), down, off, controller (121) }, 0 },
    };

    for (const auto& [name, messages, expected] : cases)
    {
        // The cases share one intake: without this, the 90 still held on channel 2 by the first
        // case would spoil the second, which expects 0.
        intake.clear();

        for (const auto& message : messages)
            intake.queueFromHardware (message, now);

        nextBlock();
        EXPECT_EQ (velocity (60), expected) << name;
    }
}

TEST_F (Midi, AShortTapIsShownFor80Milliseconds)
{
    intake.queueFromKeyboard (60, true, now);
    intake.queueFromKeyboard (60, false, now);

    // Press and release fall into the same block, so the velocity is 0 from the first look on;
    // only the meter holds the key, for blocks 0 to 7, or 8 x 10 ms.
    for (int block = 0; block < 10; ++block)
    {
        nextBlock();
        EXPECT_EQ (meters.notes[60] != 0, block < 8) << block;
        EXPECT_EQ (velocity (60), 0);
    }
}

TEST_F (Midi, AnOverflowReleasesEverythingRatherThanLoseANoteOff)
{
    intake.queueFromHardware (on (1, 40), now);
    nextBlock();

    for (int i = 0; i < 1025; ++i)
        intake.queueFromHardware (on (2, 50), now);

    const auto& events = nextBlock();
    // Two messages, notes off and pedal off, for each of the 16 channels; none of the 1025 queued
    // notes comes through.
    EXPECT_EQ (events.getNumEvents(), 32);

    for (const auto event : events)
        EXPECT_TRUE (event.getMessage().isAllNotesOff() || event.getMessage().isSustainPedalOff());

    EXPECT_EQ (velocity (60), 0);
    EXPECT_TRUE (nextBlock().isEmpty());
}

} // namespace
} // namespace corvane::test
