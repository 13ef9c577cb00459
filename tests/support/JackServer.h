#pragma once

#include "support/Programs.h"
#include "support/ScopedVariable.h"

namespace corvane::test
{

/** A private JACK server. While it lives JACK_DEFAULT_SERVER names it. It may take a moment to accept clients. */
class JackServer
{
public:
    /** The options are those of jackd, and end with its driver's. */
    explicit JackServer (std::vector<std::string> options)
    {
        options.insert (options.begin(), { "-n", name });
        server = startProgram ({ "jackd", options });
    }

    ~JackServer()
    {
        stop();

        // A server leaves behind the semaphores of the clients that outlive it.
        for (const auto& file :
             juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack*" + name + "*"))
            file.deleteFile();
    }

    void stop() const { stopGently (*server); }

private:
    const std::string name = "corvane-" + juce::Uuid().toString().substring (0, 8).toStdString();
    const ScopedVariable serverName { "JACK_DEFAULT_SERVER", name }, noReservation { "JACK_NO_AUDIO_RESERVATION", "1" };
    std::unique_ptr<platform::ChildProcess> server;
};

} // namespace corvane::test
