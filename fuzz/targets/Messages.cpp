// Data-channel messages, one to a line, which reach both the host and a guest of a meeting whose metronome runs.
// A line that does not start like JSON is sent as binary.

#include "JsonMutator.h"
#include "meeting/messages/MetronomeMessages.h"
#include "meeting/messages/SimulatedMeeting.h"

using namespace corvane;
using namespace corvane::fuzz;

int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    test::SimulatedMeeting meeting;
    auto &host = meeting.join ("h"), &guest = meeting.join ("g");
    meeting.run (600);
    host.commands.push_back (makeJsonObject (
        { { "type", "metro" }, { "command", metronomeToVar ({ .playing = true }) }, { "expectedRevision", 0 } }));
    meeting.run (40);

    for (const auto line : split (asText (data, size), '\n'))
    {
        const auto message = Envelope { { line.data(), line.size() }, ! line.starts_with ('{') }.open();

        for (auto* link : { &host.link (guest), &guest.link (host) })
        {
            // A real partner would have seen the ping that a pong has to name.
            if (message["type"] == "clock-pong")
            {
                const auto sentUs = meeting.timeUs - 10'000;
                link->partner.clock.pingWasSent (sentUs);
                message.getDynamicObject()->setProperty ("t0", juce::int64 { sentUs });
            }

            link->receive (message);
        }

        meeting.run (20);

        for (const auto* member : { &host, &guest })
        {
            const auto snapshot = member->snapshot();
            require (isValidMetronomeState (snapshot.current) && isValidMetronomeState (snapshot.pending),
                     "a metronome that can be played");
        }
    }

    return 0;
}
