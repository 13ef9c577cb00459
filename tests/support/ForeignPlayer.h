#pragma once

#include "support/Programs.h"
#include "support/TempFolder.h"

namespace corvane::test
{

/** Another application, as the capture sees one: a process outside our own tree, playing a steady tone into a sink
    of the running SoundServer. It is killed with this object. */
class ForeignPlayer
{
public:
    static constexpr double amplitude = 0.25;

    /** `script` is the shell script that the process runs; in it, `$PLAY` is the command that plays the tone. */
    ForeignPlayer (const std::string& sink, double hertz, const std::string& script = "exec $PLAY");

    std::uint32_t id() const { return processId; }

private:
    TempFolder temp;
    std::unique_ptr<platform::ChildProcess> starter;
    std::uint32_t processId = 0;
};

} // namespace corvane::test
