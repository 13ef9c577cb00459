/*
 * Races one writer thread against the test thread, to check that the ring neither loses nor
 * reorders items and that the SeqLock shows no mixed record.
 */
#include "core/SeqLock.h"
#include "core/SpscRing.h"

#include <gtest/gtest.h>

#include <thread>

namespace corvane
{

TEST (SpscRing, DeliversEveryAcceptedItemInOrder)
{
    constexpr auto count = 100'000;
    SpscRing<int, 256> ring;

    const std::jthread writer (
        [&]
        {
            for (auto i = 0; i < count; ++i)
                while (! ring.push (i))
                    std::this_thread::yield();
        });

    auto misplaced = 0;

    // An empty ring just repeats the loop; expected advances with each item received.
    for (auto expected = 0; expected < count;)
        if (const auto item = ring.pop())
            misplaced += *item != expected++;

    EXPECT_EQ (misplaced, 0);
}

TEST (SeqLock, NeverShowsAHalfWrittenRecord)
{
    using Record = std::array<int, 15>;
    SeqLock<Record> published;
    std::atomic<bool> done { false };

    const std::jthread writer (
        [&]
        {
            for (Record record {}; record[0] < 500'000; record.fill (record[0] + 1))
                published.store (record);

            done = true;
        });

    while (! done)
    {
        // All 15 numbers of a stored record are equal, so differing ends reveal a torn copy. A
        // failed load becomes all zeros and passes.
        const auto record = published.tryLoad().value_or (Record {});
        ASSERT_EQ (record.front(), record.back());
    }

    // The writer's loop ends at 500,000 before storing it.
    EXPECT_EQ (published.tryLoad().value().back(), 499'999);
}

} // namespace corvane
