#pragma once

#include "support/Programs.h"
#include "support/ScopedVariable.h"

namespace corvane::test
{

/** A private JACK server. While it lives JACK_DEFAULT_SERVER names it. It may take a moment to accept clients.

    jackd keeps a registry of servers for the whole machine, with room for only a few, and an entry left by a server
    that died without unregistering is taken back only by a new server of the same name. So the servers here take
    their names from a small pool, each held by a lock for the server's life: a leftover entry is that of a name in
    the pool, and the next server of that name takes it over. When the whole pool is busy, the server waits for a name.
    Entries that dead servers of other names of ours left behind are taken back in the same way before it starts. */
class JackServer
{
public:
    /** The options are those of jackd, and end with its driver's. */
    explicit JackServer (std::vector<std::string> options);
    ~JackServer();

    /** Asks the server to quit, and waits for it as long as jackd may take to let go of its clients. */
    void stop() const;

    JackServer (const JackServer&) = delete;
    JackServer& operator= (const JackServer&) = delete;

private:
    struct Name
    {
        Name();

        platform::Descriptor lock;
        std::string text;
    };

    const Name name;
    const ScopedVariable serverName { "JACK_DEFAULT_SERVER", name.text },
        noReservation { "JACK_NO_AUDIO_RESERVATION", "1" };
    std::unique_ptr<platform::ChildProcess> server;
};

} // namespace corvane::test
