#pragma once

#include <juce_core/juce_core.h>

#include <memory>

struct _jack_client;

// The JACK library that reaches this desktop's server, and the few calls of it that JUCE's devices never make.
namespace corvane::platform::jack
{
/** Loads the library once, before JUCE looks for it by name and so finds the same one: jackd2's while its server
    runs, PipeWire's where that is installed and no jackd2 runs, else whichever the system has. False without any. */
bool load();

/** Whether PipeWire's library is installed, which load() takes when no jackd2 runs at the time. */
bool pipewireLibraryInstalled();

/** A client of our own, without ports. Any thread, one at a time. */
class Client
{
public:
    /** Null when no server answers. Never starts one. */
    static std::unique_ptr<Client> open (const char* name);
    ~Client();

    /** The clients that own a physical audio port: devices, as opposed to programs. A device's other ports, such as
        a sink's monitor, need not be physical. */
    juce::StringArray physicalClients() const;

    int bufferSize() const;
    /** Asks the server to run at this block size, and waits a moment for it to take effect. False when it does
        not. A server may hold the size only while the client that asked is active. */
    bool runAt (int bufferSize);

private:
    explicit Client (_jack_client*);
    _jack_client* const client;
};
} // namespace corvane::platform::jack
