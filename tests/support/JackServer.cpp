#include "support/JackServer.h"

#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>

namespace corvane::test
{
namespace
{

/** Fewer than jackd's registry holds, so that a real server and others' can still find room. */
constexpr auto poolSize = 4;

/** The names of our servers that died without unregistering, as jackd's registry holds them. It holds a fixed table
    of eight servers, each a process id and "jack-<user>:<name>:" in 264 bytes, after a header of 24 bytes. */
std::vector<std::string> deadServersNames()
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
        const juce::String name (juce::CharPointer_UTF8 (entry + sizeof (owner)), entrySize - sizeof (owner));
        const auto server = name.fromFirstOccurrenceOf (":", false, false).upToLastOccurrenceOf (":", false, false);

        if (owner > 0 && server.startsWith ("corvane-") && kill (owner, 0) != 0 && errno == ESRCH)
            names.push_back (server.toStdString());
    }

    return names;
}

/** Servers of ours that were killed before they could unregister hold their places in the registry for good, unless a
    server of the same name takes them back: one is started and stopped for each. */
void reclaimDeadServers()
{
    for (const auto& name : deadServersNames())
    {
        const auto server = startProgram (
            { "jackd", { "-n", name, "--no-realtime", "-d", "dummy" }, {}, { { "JACK_NO_AUDIO_RESERVATION", "1" } } });
        [[maybe_unused]] const auto registered = waitUntil (
            [&] {
                return runProgram ({ "jack_lsp", {}, {}, { { "JACK_DEFAULT_SERVER", name } } }).exitCode == 0;
            },
            10s);
        stopGently (*server, 30s);
    }
}

} // namespace

JackServer::Name::Name()
{
    const auto claimed = waitUntil (
        [this]
        {
            for (auto index = 0; index < poolSize; ++index)
            {
                const auto candidate = "corvane-test-" + std::to_string (index);
                platform::Descriptor file (
                    ::open (("/tmp/" + candidate + ".jack-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));

                if (file && flock (file.get(), LOCK_EX | LOCK_NB) == 0)
                {
                    lock = std::move (file);
                    text = candidate;
                    return true;
                }
            }

            return false;
        },
        120s);

    if (! claimed)
        throw std::runtime_error ("every private JACK server name stays in use");

    reclaimDeadServers();
}

JackServer::JackServer (std::vector<std::string> options)
{
    options.insert (options.begin(), { "-n", name.text });
    server = startProgram ({ "jackd", options });
}

JackServer::~JackServer()
{
    stop();
    server.reset();

    // A server leaves behind the semaphores of the clients that outlive it.
    for (const auto& file :
         juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack*" + name.text + "*"))
        file.deleteFile();
}

void JackServer::stop() const
{
    // A client that was killed just before is still being let go of: jackd then waits 5 s for a cycle that its
    // stopped driver no longer runs before it quits. Killing it instead would leave its entry in the registry.
    stopGently (*server, 30s);
}

} // namespace corvane::test
