#pragma once

#include "support/TempFolder.h"

#include <map>

namespace corvane::test
{

/** An empty user account: home, settings, data and temporary folders of its own.
    Every test program enters one before its first test; make more for child processes that stand for other people. */
class PrivateHome : public TempFolder
{
public:
    PrivateHome();

    /** The variables that put a child process into this account. */
    std::map<std::string, std::string> environment() const;

    /** Moves this process into the account, out of reach of the user's display, buses, sound servers and proxies. */
    void enter() const;
};

/** Lets other accounts, such as those that daemons drop to, through the folders of the account that this process
    entered, as far as the file; and lets them use the file itself when it is no folder, such as a socket. */
void openWayTo (const juce::File&);

} // namespace corvane::test
