// A guest as on a desktop: the whole engine on a real sound device, in a process of its own that a test may run as
// another user. It joins the meeting of its first argument and plays it to the ALSA output named by the second,
// prints "connected" once it is connected to its peers, and ends with the meeting.

#include "audio/AudioEngine.h"
#include "meeting/MeetingSession.h"
#include "platform/SoundDrivers.h"

#include <iostream>

int main (int argc, char** argv)
{
    using namespace corvane;

    if (argc != 3)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    AudioEngine engine { AudioEngine::Environment { .drivers = platform::createSoundDrivers(), .pianoFolder = {} } };

    auto error = engine.selectDevice (engine.driverNames().indexOf ("ALSA"), {}, argv[2]);

    if (error.isEmpty())
        error = engine.start (48000.0, 512, -1, -1, false, {});

    if (error.isNotEmpty())
    {
        std::cout << error << std::endl;
        return 1;
    }

    MeetingSession session { engine.bridge };

    if (! session.join (argv[1], false, "Guest", "student", 0))
        return 1;

    for (auto told = false; session.snapshot().active; juce::Thread::sleep (10))
        if (const auto snapshot = session.snapshot(); ! told && snapshot.live && snapshot.connectedPeers > 0)
            told = (std::cout << "connected" << std::endl).good();

    return 0;
}
