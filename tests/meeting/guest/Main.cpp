// A guest in a process of its own, which a test can freeze or give another clock.
// It joins the meeting of its argument, silently holds middle C, and prints a line for each sound that it hears:
// the time of its onset and the largest clock error displayed so far, both in microseconds.

#include "../Musician.h"

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceLibrary;
    corvane::test::Musician guest;
    guest.engine.controls.muteSynth = true;

    // The engine's first block releases every key, one pressed just before it included.
    for (; ! guest.engine.meters.notes[60]; juce::Thread::sleep (10))
        guest.engine.playNote (60, true);

    if (argc != 2 || ! guest.session.join (argv[1], false, "Guest", "student", 0))
        return 1;

    double errorMs = 0.0;

    for (std::size_t printed = 0; guest.session.snapshot().active; juce::Thread::sleep (10))
    {
        if (const auto snapshot = guest.session.snapshot(); snapshot.clockReady)
            errorMs = std::max (errorMs, snapshot.clockErrorMs);

        for (const auto onsets = guest.onsetsUs(); printed < onsets.size(); ++printed)
            std::cout << onsets[printed] << ' ' << std::lround (errorMs * 1000.0) << std::endl;
    }
}
