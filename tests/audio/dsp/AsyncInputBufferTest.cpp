#include "audio/dsp/AsyncInputBuffer.h"

#include "support/Tone.h"

#include <gtest/gtest.h>

#include <numbers>

namespace corvane
{
namespace
{
constexpr double engineRate = 48000.0, toneHz = 1000.0;

struct Source
{
    double rate;
    int block, engineBlock;
    double speed; ///< of its clock against the engine's
};

/** Plays a tone, inverted on the right, from the source's clock into the engine's. */
test::StereoSamples cross (AsyncInputBuffer& buffer, const Source& source, int seconds)
{
    EXPECT_TRUE (buffer.configure (source.rate, engineRate, source.block, source.engineBlock));
    test::StereoSamples heard;
    double written = 0.0;

    while ((double) heard.left.size() < seconds * engineRate)
    {
        while ((written + source.block) / (source.rate * source.speed) <= (double) heard.left.size() / engineRate)
            for (int i = 0; i < source.block; ++i)
            {
                const auto sample =
                    (float) (0.5 * std::sin (2.0 * std::numbers::pi * toneHz * written++ / source.rate));
                buffer.write (sample, -sample);
            }

        buffer.regulate();

        for (int i = 0; i < source.engineBlock; ++i)
        {
            const auto frame = buffer.read();
            heard.left.push_back (frame.left);
            heard.right.push_back (frame.right);
        }
    }

    return heard;
}

StereoFrame readMany (AsyncInputBuffer& buffer, int frames)
{
    while (--frames > 0)
        buffer.read();

    return buffer.read();
}

void writeMany (AsyncInputBuffer& buffer, int frames, float left, float right)
{
    while (frames-- > 0)
        buffer.write (left, right);
}

TEST (AsyncInputBuffer, SizesItsFillAndRefusesWhatCannotWork)
{
    AsyncInputBuffer buffer (1.0f);
    EXPECT_TRUE (buffer.configure (44100, 48000, 441, 256));

    EXPECT_FALSE (buffer.configure (48000, 48000, 4000, 512));
    EXPECT_FALSE (buffer.configure (7999, 48000, 256, 256));
    EXPECT_FALSE (buffer.configure (48000, NAN, 256, 256));
    EXPECT_FALSE (buffer.configure (48000, 48000, 0, 256));
    EXPECT_FALSE (buffer.configure (8000, 384000, 256, 4097));
    EXPECT_EQ (buffer.targetFill(), 821);
}

TEST (AsyncInputBuffer, ADriftingClockPlaysForMinutesWithoutAGap)
{
    for (const auto& source :
         { Source { 48000, 256, 128, 1.001 }, { 44100, 441, 256, 0.9998 }, { 16000, 160, 512, 1.001 } })
    {
        SCOPED_TRACE (source.rate);
        AsyncInputBuffer buffer (1.0f);
        const auto heard = cross (buffer, source, 120);

        EXPECT_EQ (buffer.underruns(), 0u);
        EXPECT_EQ (buffer.overflows(), 0u);
        EXPECT_NEAR (test::toneFrequency (std::span (heard.left).last (480000)), toneHz * source.speed, 0.05);

        // Three samples of an unbroken sine predict one another; a lost or repeated frame would show.
        const auto twiceCosine = 2.0 * std::cos (2.0 * std::numbers::pi * toneHz / engineRate);

        for (std::size_t i = 4800; i < heard.left.size(); ++i)
            if (std::abs (heard.left[i] - twiceCosine * heard.left[i - 1] + heard.left[i - 2]) > 0.002
                || heard.right[i] != -heard.left[i])
                FAIL() << "broken at " << i;
    }
}

TEST (AsyncInputBuffer, DropsTheExcessOfAClockItCannotFollow)
{
    AsyncInputBuffer buffer (1.0f);
    const auto heard = cross (buffer, { 48000, 256, 128, 1.01 }, 10);

    EXPECT_GT (buffer.overflows(), 0u);
    EXPECT_NEAR (test::steadyToneAmplitude (heard.left, toneHz * 1.002), 0.5, 0.02);

    buffer.resetCounters();
    ASSERT_TRUE (buffer.configure (48000, 48000, 256, 128));
    writeMany (buffer, 8200, 0.0f, 0.0f);
    EXPECT_EQ (buffer.overflows(), 8u);
}

TEST (AsyncInputBuffer, FadesOutWhenTheSourceStopsAndInWhenItReturns)
{
    AsyncInputBuffer buffer (1.0f);
    ASSERT_TRUE (buffer.configure (48000, 48000, 256, 128));

    for (const auto underruns : { 1u, 2u })
    {
        writeMany (buffer, buffer.targetFill(), 0.5f, 0.5f);
        float previous = 0.0f, loudest = 0.0f;

        for (int i = 0; i < 2000; ++i)
        {
            const auto sample = buffer.read().left;
            ASSERT_NEAR (sample, previous, 0.016f) << i;
            loudest = std::max (loudest, previous = sample);
        }

        EXPECT_NEAR (loudest, 0.5f, 0.01f);
        EXPECT_NEAR (previous, 0.0f, 1.0e-9f);
        EXPECT_EQ (buffer.underruns(), underruns);
    }
}

TEST (AsyncInputBuffer, LimitsSamplesAndSilencesTheNonFinite)
{
    for (const auto& [limit, expected] :
         { std::pair { AsyncInputBuffer::microphoneLimit, 1.0f }, { AsyncInputBuffer::applicationLimit, 8.0f } })
    {
        AsyncInputBuffer buffer (limit);
        ASSERT_TRUE (buffer.configure (48000, 48000, 256, 128));
        writeMany (buffer, 1000, 8.0f, INFINITY);

        const auto frame = readMany (buffer, 300);
        EXPECT_NEAR (frame.left, expected, 0.01f);
        EXPECT_EQ (frame.right, 0.0f);
    }
}
} // namespace
} // namespace corvane
