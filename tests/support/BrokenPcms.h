#pragma once

#include "support/TempFolder.h"

namespace corvane::test
{

/** Two ALSA devices in the user's own configuration, which stand for a sound server that fails. "Gone" returns at once,
    for ever, as a sound server's plug-in does once its server has gone. "Never" is a capture device whose first block
    never comes, as a stream that the server never starts, until `deliver` sends it one. */
class BrokenPcms
{
public:
    BrokenPcms();
    ~BrokenPcms();

    /** Some frames for "Never". */
    void deliver() const;

private:
    const TempFolder temp;
    const std::string pipe = temp.path ("pipe");
    int silentWriter = -1;

    JUCE_DECLARE_NON_COPYABLE (BrokenPcms)
};

} // namespace corvane::test
