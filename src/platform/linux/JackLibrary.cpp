#include "platform/linux/JackLibrary.h"

#include <jack/jack.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

namespace corvane::platform::jack
{
namespace
{
using namespace std::chrono_literals;

// Where Debian's pipewire-jack puts the library that takes jackd2's place.
constexpr auto pipewireLibrary = "/usr/lib/x86_64-linux-gnu/pipewire-0.3/jack/libjack.so.0";

// A server that changes its block size on request does so within one or two of its cycles.
constexpr auto resizeTime = 1s;
constexpr auto resizePoll = 10ms;

struct Calls
{
    decltype (&jack_client_open) clientOpen;
    decltype (&jack_client_close) clientClose;
    decltype (&jack_activate) activate;
    decltype (&jack_get_ports) getPorts;
    decltype (&jack_free) free;
    decltype (&jack_get_buffer_size) getBufferSize;
    decltype (&jack_set_buffer_size) setBufferSize;
    decltype (&jack_set_error_function) setErrorFunction;
    decltype (&jack_set_info_function) setInfoFunction;
};

/** jackd2's socket, by which its library finds a server. */
bool jackdServerRuns()
{
    const auto server = juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", "default");
    const auto socket = "/dev/shm/jack_" + server + "_" + juce::String (getuid()) + "_0";
    return juce::File (socket).exists();
}

void* openLibrary()
{
    if (! jackdServerRuns() && pipewireLibraryInstalled())
        if (auto* library = dlopen (pipewireLibrary, RTLD_LAZY | RTLD_GLOBAL))
            return library;

    return dlopen ("libjack.so.0", RTLD_LAZY | RTLD_GLOBAL);
}

std::optional<Calls> loadCalls()
{
    auto* library = openLibrary();

    if (library == nullptr)
        return {};

    const auto find = [library]<typename Function> (Function& function, const char* name)
    { return (function = reinterpret_cast<Function> (dlsym (library, name))) != nullptr; };

    Calls calls {};

    if (! (find (calls.clientOpen, "jack_client_open") && find (calls.clientClose, "jack_client_close")
           && find (calls.activate, "jack_activate") && find (calls.getPorts, "jack_get_ports")
           && find (calls.free, "jack_free") && find (calls.getBufferSize, "jack_get_buffer_size")
           && find (calls.setBufferSize, "jack_set_buffer_size")
           && find (calls.setErrorFunction, "jack_set_error_function")
           && find (calls.setInfoFunction, "jack_set_info_function")))
        return {};

    // Without a server the library would print a paragraph each time we look for one.
    calls.setErrorFunction ([] (const char*) {});
    calls.setInfoFunction ([] (const char*) {});
    return calls;
}

/** The library stays loaded, as in JUCE. */
const Calls* calls()
{
    static const auto loaded = loadCalls();
    return loaded ? &*loaded : nullptr;
}
} // namespace

bool load()
{
    return calls() != nullptr;
}

bool pipewireLibraryInstalled()
{
    return std::filesystem::exists (pipewireLibrary);
}

std::unique_ptr<Client> Client::open (const char* name)
{
    if (! load())
        return {};

    jack_status_t status {};
    auto* client = calls()->clientOpen (name, JackNoStartServer, &status);
    return client != nullptr ? std::unique_ptr<Client> (new Client (client)) : nullptr;
}

Client::Client (_jack_client* opened) : client (opened) {}

Client::~Client()
{
    calls()->clientClose (client);
}

juce::StringArray Client::physicalClients() const
{
    juce::StringArray names;

    if (const auto** ports = calls()->getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.addIfNotAlreadyThere (juce::String::fromUTF8 (*port).upToFirstOccurrenceOf (":", false, false));

        calls()->free (ports);
    }

    return names;
}

int Client::bufferSize() const
{
    return (int) calls()->getBufferSize (client);
}

bool Client::runAt (int size)
{
    if (bufferSize() == size)
        return true;

    if (calls()->activate (client) != 0 || calls()->setBufferSize (client, (jack_nframes_t) size) != 0)
        return false;

    for (const auto deadline = std::chrono::steady_clock::now() + resizeTime; bufferSize() != size;
         std::this_thread::sleep_for (resizePoll))
        if (std::chrono::steady_clock::now() > deadline)
            return false;

    return true;
}
} // namespace corvane::platform::jack
