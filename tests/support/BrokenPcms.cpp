/*
 * Sets up two ALSA devices by writing the configuration file in the user's home folder, replacing
 * what it held, with one of them reading from a named pipe that this object keeps open.
 */
#include "support/BrokenPcms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace corvane::test
{

BrokenPcms::BrokenPcms()
{
    mkfifo (pipe.c_str(), 0600);
    // Holding both ends means the open needs no other party, and a reader waits instead of seeing
    // the end of the file.
    silentWriter = open (pipe.c_str(), O_RDWR | O_NONBLOCK); // it opens as a stream does, and sends nothing

    juce::File ("~/.asoundrc")
        .replaceWithText ("pcm.gone { type null; hint { show on; description \"Gone\" } }\n"
                          "pcm.never { type file; slave.pcm \"null\"; file \"/dev/null\"; infile \""
                              + pipe + "\"; format \"raw\"; hint { show on; description \"Never\" } }\n",
                          false, false, "\n");
}

BrokenPcms::~BrokenPcms()
{
    close (silentWriter);
}

void BrokenPcms::deliver() const
{
    const std::vector<char> frames (4096);
    [[maybe_unused]] const auto written = write (silentWriter, frames.data(), frames.size());
}

} // namespace corvane::test
