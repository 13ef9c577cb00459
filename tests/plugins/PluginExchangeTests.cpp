/*
 * Checks the audio exchange without a real host. The fixture feeds numbered samples through it,
 * then plays the host by popping blocks from one ring of the shared memory and pushing them into
 * the other. Every input sample encodes its own frame number, so the output alone shows whether
 * the delay was kept. Position, stream generation and shared block live on between calls in a
 * test, so the order of running and returning blocks decides what arrives late. Separate tests
 * cover the limits of a single block and the JSON reply in which a host describes its plug-in.
 */
#include "plugins/PluginAudioExchange.h"
#include "plugins/PluginHostReply.h"

#include <gtest/gtest.h>

namespace corvane
{
namespace
{

constexpr std::uint64_t nonce = 7;
constexpr std::uint32_t maxBlock = 64;
constexpr int delay = 2 * maxBlock;

TEST (PluginAudioBlock, IsValidOnlyWithinItsLimits)
{
    using Block = PluginAudioBlock;
    // Being constexpr, it needs no capture in the lambdas below. A capturing lambda would not
    // convert to the plain function pointer in the table.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    const struct
    {
        const char* name;
        void (*change) (Block&);
        bool valid;
    } cases[] = {
        { "as it is", [] (Block&) {}, true },
        { "another preparation", [] (Block& b) { b.nonce += 2; }, false },
        { "generation 0", [] (Block& b) { b.generation = 0; }, false },
        { "no frames", [] (Block& b) { b.frames = b.midiCount = 0; }, false },
        { "a frame too many", [] (Block& b) { ++b.frames; }, false },
        { "too many events", [] (Block& b) { b.midiCount = 4097; }, false },
        { "the loudest sample", [] (Block& b) { b.left[0] = -32.0f; }, true },
        { "a louder one", [] (Block& b) { b.left[0] = 32.000004f; }, false },
        { "NaN in the last frame", [] (Block& b) { b.right[maxBlock - 1] = nan; }, false },
        { "NaN beyond the last frame", [] (Block& b) { b.right[maxBlock] = nan; }, true },
        { "an event after the end", [] (Block& b) { ++b.midi[0].offset; }, false },
        { "an event before the start", [] (Block& b) { b.midi[0].offset = -1; }, false },
        { "a short note", [] (Block& b) { b.midi[0].length = 2; }, false },
        { "a program change",
          [] (Block& b) {
              // A program change has only two bytes, so the 0xff in the unused last field must be
              // ignored, while 0x80 in that field spoils a three-byte note.
              b.midi[0] = { 0, 2, 0xc0, 5, 0xff };
          },
          true },
        { "a long program change",
          [] (Block& b) {
              // Every byte is acceptable by itself; only the length of 3 contradicts the status
              // 0xc0.
              b.midi[0] = { 0, 3, 0xc0, 5, 0 };
          },
          false },
        { "a system message", [] (Block& b) { b.midi[0].status = 0xf2; }, false },
        { "a status byte as data", [] (Block& b) { b.midi[0].data2 = 0x80; }, false },
    };

    for (const auto& [name, change, valid] : cases)
    {
        // Sits exactly on the limits: 64 frames of at most 64, and one event on the last frame,
        // 63. It is built anew for each case, so no change leaks into the next.
        Block block { .nonce = nonce, .generation = 1, .sequence = 1, .frames = maxBlock, .midiCount = 1 };
        block.midi[0] = { maxBlock - 1, 3, 0x90, 60, 100 };
        change (block);
        EXPECT_EQ (block.isValid (nonce, maxBlock), valid) << name;
    }
}

/** The exchange against a host played by hand. The input counts its frames, so the output tells its own delay. */
struct PluginExchange : testing::Test
{
    // Frame 0 gives 1/4096 rather than zero, so real input differs from the silence before the
    // start. Dividing by a power of two is exact for the small frame numbers used here, which lets
    // the checks compare with ==.
    static float inputAt (int frame) { return frame < 0 ? 0.0f : static_cast<float> (frame + 1) / 4096.0f; }

    PluginAudioExchange::Outcome run (int frames = maxBlock)
    {
        buffer.setSize (2, frames);

        for (int frame = 0; frame < frames; ++frame, ++position)
        {
            buffer.setSample (0, frame, inputAt (position));
            buffer.setSample (1, frame, -inputAt (position));
        }

        // The buffer is both input and output, so afterwards it holds the delayed sound. The
        // position has already moved past this block.
        return exchange->process (*shared, stream, buffer, midi);
    }

    void returnBlocks (const std::function<void (PluginAudioBlock&)>& change = [] (auto&) {})
    {
        // The push is the loop's step, so each block is changed between leaving one ring and
        // entering the other. The loop ends when the first ring is empty.
        for (PluginAudioBlock block; shared->toHost.pop (block); shared->fromHost.push (block))
            change (block);
    }

    bool playedDelayedInput() const
    {
        // For the third block of 64 frames this is 192 - 64 - 128 = 0, the very first input frame.
        // Earlier blocks give negative frames, for which silence is expected.
        const auto first = position - buffer.getNumSamples() - delay;

        for (int frame = 0; frame < buffer.getNumSamples(); ++frame)
            if (buffer.getSample (0, frame) != inputAt (first + frame)
                || buffer.getSample (1, frame) != -inputAt (first + frame))
                return false;

        return true;
    }

    bool playedSilence() const { return buffer.getMagnitude (0, buffer.getNumSamples()) == 0.0f; }
    // Reading also resets the status, so that the next fault can be recorded.
    PluginHostStatus takeFault() { return shared->audioStatus.exchange (PluginHostStatus::ok); }

    void startNewStream()
    {
        // The generation tells blocks of the new stream from old ones still in the rings. The
        // position restarts as well, because the delay begins again with silence.
        ++stream.generation;
        position = 0;
    }

    std::unique_ptr<PluginHostBlock> shared { new PluginHostBlock };
    std::unique_ptr<PluginAudioExchange> exchange = std::make_unique<PluginAudioExchange>();
    PluginAudioExchange::Stream stream { nonce, 1, maxBlock };
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int position = 0;
};

TEST_F (PluginExchange, DelaysUnevenBlocksByExactlyTwoOfTheLargest)
{
    // Blocks go back only after the output was checked, so no call can rely on its own input
    // having returned.
    for (const int frames : { 64, 1, 37, 64, 20, 64, 64, 5, 9, 63, 64, 2, 64, 64, 33, 31, 64, 64, 17, 64 })
    {
        EXPECT_EQ (run (frames).lateFrames, 0u);
        EXPECT_TRUE (playedDelayedInput()) << "before frame " << position;
        returnBlocks();
    }

    EXPECT_EQ (takeFault(), PluginHostStatus::ok);
}

TEST_F (PluginExchange, LateOutputBecomesSilenceAndWhatFollowsKeepsItsPlace)
{
    // The first two calls fall within the delay of 128 frames, where nothing is due yet. From the
    // third on, all 64 frames are missing.
    for (const auto late : { 0u, 0u, maxBlock, maxBlock })
    {
        EXPECT_EQ (run().lateFrames, late);
        EXPECT_TRUE (playedSilence());
    }

    // All four blocks return at once, but the first two are past their time. The fifth call must
    // play from frame 320 - 64 - 128 = 128, the start of the third block.
    returnBlocks();
    EXPECT_EQ (run().lateFrames, 0u);
    EXPECT_TRUE (playedDelayedInput());
}

TEST_F (PluginExchange, ANewStreamPlaysNothingOfTheOldOne)
{
    run();
    run();
    // The level 1.0 is valid, so only the generation can keep these blocks from being heard.
    // Skipping them must not count as a fault either.
    returnBlocks ([] (auto& block) { block.left.fill (1.0f); });
    startNewStream();

    for (int block = 0; block < 4; ++block)
    {
        run();
        EXPECT_TRUE (playedDelayedInput());
        returnBlocks();
    }

    EXPECT_EQ (takeFault(), PluginHostStatus::ok);
}

TEST_F (PluginExchange, RefusesReturnedBlocksThatBreakTheStream)
{
    const std::function<void (PluginAudioBlock&)> changes[] = {
        [] (auto& block) { ++block.sequence; },
        [] (auto& block) { ++block.position; },
        [] (auto& block) { block.frames = 0xffffffff; },
        [] (auto& block) { block.left[3] = std::numeric_limits<float>::infinity(); },
    };

    for (const auto& change : changes)
    {
        // A new stream clears the way after the refusal in the previous case.
        startNewStream();
        run();
        run();
        returnBlocks (change);
        // Without the change this third call would play frames 0 to 63, so silence here means
        // refusal and not the delay.
        run();
        EXPECT_TRUE (playedSilence());
        EXPECT_EQ (takeFault(), PluginHostStatus::invalid);
    }
}

TEST_F (PluginExchange, ReportsTheFirstFaultOfWhatCannotBeSent)
{
    // The ring has 16 slots but holds 15 blocks, so the sixteenth overflows.
    for (int block = 0; block < 15; ++block)
        EXPECT_TRUE (run().sent);

    EXPECT_FALSE (run().sent);
    // Too large a block is a different fault, yet the overflow recorded before it must stay.
    EXPECT_FALSE (run (maxBlock + 1).sent);
    EXPECT_EQ (takeFault(), PluginHostStatus::overflow);

    // Emptying the ring leaves the size as the only reason to refuse the next block.
    returnBlocks();
    EXPECT_FALSE (run (maxBlock + 1).sent);
    EXPECT_EQ (takeFault(), PluginHostStatus::invalid);

    midi.addEvent (juce::MidiMessage::midiClock(), 0);
    EXPECT_FALSE (run().sent);
    EXPECT_TRUE (playedSilence());
    EXPECT_EQ (takeFault(), PluginHostStatus::invalid);
}

TEST_F (PluginExchange, NeverFollowsAnIndexOutOfTheRing)
{
    // Both ends must check both indices: run writes to the ring and pop reads from it. Valid
    // indices are 0 to 15, so 16 is the first one outside.
    for (auto* index : { &shared->toHost.writeIndex, &shared->toHost.readIndex })
        for (const auto corrupt : { -1, 16, 1 << 30 })
        {
            PluginAudioBlock block;
            const auto sound = index->exchange (corrupt);
            EXPECT_FALSE (run().sent);
            EXPECT_FALSE (shared->toHost.pop (block));
            *index = sound;
        }
}

TEST (PluginHostReply, SurvivesItsEncodingWithLongNamesCut)
{
    // 200 characters of two and four UTF-8 bytes. The cut at 128 counts characters, which leaves
    // 64 whole pairs.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("я🎵"), 100);
    const PluginHostReply sent { "Amp \"1\"", 1, 2, 96000, 1, { "Clean", longName } };
    const auto received = PluginHostReply::decode (sent.encode(), 48000.0);

    ASSERT_TRUE (received);
    EXPECT_EQ (received->encode(), sent.encode());
    EXPECT_EQ (received->programNames[1], longName.substring (0, 128));
}

TEST (PluginHostReply, RefusesWhatNoUsablePluginWouldSay)
{
    const juce::String sound = R"({"name":"A","inputs":2,"outputs":1,"latency":0,"current":3,"programs":["P"]})";
    // The unchanged text must decode, or the refusals below would prove nothing. Note that a
    // current program of 3 passes although only one is listed.
    ASSERT_TRUE (PluginHostReply::decode (sound.toStdString(), 48000.0));

    // 4294967298 is 2^32 + 2 and would pass as 2 if cut to 32 bits. At 48000 Hz a latency of
    // 96000, two seconds, is accepted above, so 96001 is the first refused. The long list has 4097
    // names.
    const std::pair<const char*, juce::String> changes[] = {
        { R"("A")", "5" },
        { R"("inputs":2)", R"("inputs":3)" },
        { R"("inputs":2)", R"("inputs":4294967298)" },
        { R"("outputs":1)", R"("outputs":0)" },
        { R"("latency":0)", R"("latency":96001)" },
        { R"("latency":0)", R"("latency":-1)" },
        { R"("current":3)", R"("current":"3")" },
        { R"(["P"])", "[1]" },
        { R"(["P"])", "[" + juce::String::repeatedString (R"("",)", 4096) + R"(""])" },
        { "}", "" },
    };

    for (const auto& [from, to] : changes)
        EXPECT_FALSE (PluginHostReply::decode (sound.replace (from, to).toStdString(), 48000.0)) << to;
}

} // namespace
} // namespace corvane
