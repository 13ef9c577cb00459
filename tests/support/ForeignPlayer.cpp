#include "support/ForeignPlayer.h"

#include "support/Tone.h"

namespace corvane::test
{

ForeignPlayer::ForeignPlayer (const std::string& sink, double hertz, const std::string& script)
{
    const auto tone = sine (hertz, amplitude, 120 * 48000);
    temp.file ("tone").replaceWithData (tone.data(), std::span (tone).size_bytes());

    const auto play = "pacat --raw --format=float32le --rate=48000 --channels=1 --latency-msec=200 --device=" + sink
                      + " " + temp.path ("tone");

    // The starter exits and leaves an orphan, which stays in its process group and so still dies with it.
    starter = startProgram ({ .program = "sh",
                              .arguments = { "-c", "sh -c \"$0\" & echo $!", script },
                              .environment = { { "PLAY", play } },
                              .outputFile = temp.path ("id") });

    if (starter->waitForExit (60s))
        processId = (std::uint32_t) temp.file ("id").loadFileAsString().getIntValue();

    if (processId == 0)
        throw std::runtime_error ("the player did not start");
}

} // namespace corvane::test
