#include "meeting/messages/SimulatedMeeting.h"

#include <benchmark/benchmark.h>

namespace corvane
{
namespace
{
/** What one second of a full meeting's ticks and messages costs the eight signalling threads together. */
void oneSecondOfEightParticipants (benchmark::State& state)
{
    test::SimulatedMeeting meeting;
    std::vector<test::SimulatedMeeting::Member*> members;

    for (const auto* letter : { "a", "b", "c", "d", "e", "f", "g", "h" })
        members.push_back (&meeting.join (letter));

    for (auto _ : state)
    {
        for (auto* member : members)
        {
            member->bridge.noteStruck (60, member->nowUs());

            for (auto& [id, link] : member->links)
                link.sent.clear();
        }

        meeting.run (1000);
    }
}

BENCHMARK (oneSecondOfEightParticipants)->Unit (benchmark::kMillisecond);
} // namespace
} // namespace corvane
