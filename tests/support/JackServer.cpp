#include "support/JackServer.h"

#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

namespace corvane::test
{
namespace
{

/** The names of servers of ours, other than `current`, that died without unregistering, as jackd's registry holds
    them. It holds a table of eight servers, each a process id and "jack-<user>:<name>:" in 264 bytes, after a header
    of 24 bytes. */
std::vector<std::string> deadServersNames (const std::string& current)
{
    constexpr size_t headerSize = 24, entrySize = 264, entries = 8;
    juce::MemoryBlock registry;

    if (! juce::File ("/dev/shm/jack-shm-registry").loadFileAsData (registry)
        || registry.getSize() < headerSize + entrySize * entries)
        return {};

    std::vector<std::string> names;

    for (size_t index = 0; index < entries; ++index)
    {
        const auto* entry = static_cast<const char*> (registry.getData()) + headerSize + index * entrySize;
        pid_t owner = 0;
        std::memcpy (&owner, entry, sizeof (owner));
        const juce::String text (juce::CharPointer_UTF8 (entry + sizeof (owner)), entrySize - sizeof (owner));
        const auto name = text.fromFirstOccurrenceOf (":", false, false).upToLastOccurrenceOf (":", false, false);

        if (owner > 0 && name.startsWith ("corvane-") && name != juce::String (current) && kill (owner, 0) != 0
            && errno == ESRCH)
            names.push_back (name.toStdString());
    }

    return names;
}

/** Whether the server that the environment names accepts clients. */
bool acceptsClients (const std::map<std::string, std::string>& environment = {})
{
    return runProgram ({ "jack_lsp", {}, {}, environment }).exitCode == 0;
}

/** An entry that a killed server left is taken back by starting and stopping a server of its name. */
void reclaimDeadServers (const std::string& current)
{
    for (const auto& name : deadServersNames (current))
    {
        const std::map<std::string, std::string> environment { { "JACK_DEFAULT_SERVER", name },
                                                               { "JACK_NO_AUDIO_RESERVATION", "1" } };
        const auto server = startProgram ({ "jackd", { "-n", name, "--no-realtime", "-d", "dummy" }, {}, environment });
        [[maybe_unused]] const auto registered = waitUntil ([&] { return acceptsClients (environment); }, 10s);
        stopGently (*server, 30s);
    }
}

} // namespace

platform::Descriptor JackServer::claimName() const
{
    platform::Descriptor lock (::open (("/tmp/" + name + ".jack-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));

    if (! lock || ! waitUntil ([&] { return flock (lock.get(), LOCK_EX | LOCK_NB) == 0; }, 300s))
        throw std::runtime_error ("the private JACK server's name stays in use");

    reclaimDeadServers (name);
    return lock;
}

JackServer::JackServer (std::vector<std::string> options)
{
    options.insert (options.begin(), { "-n", name });
    server = startProgram ({ "jackd", options });

    if (! waitUntil ([] { return acceptsClients(); }))
    {
        stop();
        throw std::runtime_error ("the private JACK server never accepts clients");
    }
}

JackServer::~JackServer()
{
    stop();
    server.reset();

    // A server leaves behind the semaphores of the clients that outlive it.
    for (const auto& file : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack*" + name + "*"))
        file.deleteFile();
}

void JackServer::stop() const
{
    // A client that was killed just before is still being let go of: jackd then waits 5 s for a cycle that its
    // stopped driver no longer runs before it quits. Killing it instead would leave its entry in the registry.
    stopGently (*server, 30s);
}

juce::String jackBlockSize()
{
    return juce::StringArray::fromLines (runProgram ({ "jack_bufsize" }).output.trim()).strings.getLast();
}

} // namespace corvane::test
