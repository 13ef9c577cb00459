#pragma once

#include "support/Programs.h"
#include "support/ScopedVariable.h"

namespace corvane::test
{

/** A private JACK server. While it lives JACK_DEFAULT_SERVER names it, and it accepts clients.

    There is one at a time on the machine, whoever starts it: jackd names a client's socket after the client alone,
    so clients of one name on two servers take each other's socket, and it keeps one registry of servers for the
    whole machine, with room for eight, where an entry left by a server that died without unregistering is taken
    back only by a new server of the same name. So every server has the same name, held by a file lock for its life,
    and takes back what a killed one left; entries that dead servers of other names of ours hold are taken back
    before it starts. */
class JackServer
{
public:
    /** The options are those of jackd, and end with its driver's. Waits while another private server runs, and then
        until this one accepts clients, so that nothing looks for it too early. Throws when it never does. */
    explicit JackServer (std::vector<std::string> options);
    ~JackServer();

    /** Asks the server to quit, and waits for it as long as jackd may take to let go of its clients. */
    void stop() const;

    JackServer (const JackServer&) = delete;
    JackServer& operator= (const JackServer&) = delete;

private:
    platform::Descriptor claimName() const;

    const std::string name = "corvane-test";
    const platform::Descriptor lock = claimName();
    const ScopedVariable serverName { "JACK_DEFAULT_SERVER", name }, noReservation { "JACK_NO_AUDIO_RESERVATION", "1" };
    std::unique_ptr<platform::ChildProcess> server;
};

/** The block size of the server that JACK_DEFAULT_SERVER names, as jack_bufsize reports it: its last line, after
    what its library may say first, such as that a user without the right to lock memory cannot lock its own. */
juce::String jackBlockSize();

} // namespace corvane::test
