#include "audio/capture/StreamMixer.h"

#include <gmock/gmock.h>

namespace corvane
{
namespace
{
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

/** At 1 kHz, so that a frame is a millisecond. */
class Mixing : public testing::Test
{
protected:
    void add (std::uint32_t stream, std::size_t frames, float level)
    {
        mixer.add (stream, std::vector (2 * frames, level));
    }

    /** As runs of equal frames: how many, and their level. */
    std::vector<std::pair<int, float>> takeAt (double milliseconds)
    {
        std::vector<std::pair<int, float>> runs;

        for (const auto frame :
             mixer.take (SteadyClock::time_point (std::chrono::microseconds (std::lround (milliseconds * 1000)))))
        {
            if (runs.empty() || runs.back().second != frame.left)
                runs.emplace_back (0, frame.left);

            ++runs.back().first;
        }

        return runs;
    }

    StreamMixer mixer { 1000, {} };
};

TEST_F (Mixing, WaitsForEveryStreamUntilOneEndsOrFallsBehind)
{
    add (1, 10, 1.0f);
    add (2, 4, 2.0f);
    EXPECT_THAT (takeAt (10), ElementsAre (Pair (4, 3.0f)));
    EXPECT_THAT (takeAt (15), IsEmpty());

    add (2, 2, 2.0f);
    mixer.end (2);
    EXPECT_THAT (takeAt (20), ElementsAre (Pair (2, 3.0f), Pair (4, 1.0f)));

    add (2, 3, 0.0f);
    add (1, 150, 1.0f);
    add (3, 5, NAN);
    EXPECT_THAT (takeAt (30), ElementsAre (Pair (5, 1.0f)));
    add (1, 10, 1.0f);
    EXPECT_THAT (takeAt (40), ElementsAre (Pair (155, 1.0f)));
}

TEST_F (Mixing, SilenceKeepsTimeButDoesNotPushAheadOfALateStream)
{
    EXPECT_THAT (takeAt (10.6), ElementsAre (Pair (10, 0.0f)));
    EXPECT_THAT (takeAt (21.2), ElementsAre (Pair (11, 0.0f)));

    add (1, 10, 1.0f);
    EXPECT_THAT (takeAt (30), ElementsAre (Pair (10, 1.0f)));
    EXPECT_THAT (takeAt (130), IsEmpty());
    EXPECT_THAT (takeAt (240), IsEmpty());
    EXPECT_THAT (takeAt (250.5), ElementsAre (Pair (10, 0.0f)));
}
} // namespace
} // namespace corvane
