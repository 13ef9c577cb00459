#pragma once

#include "VirtualCard.h"
#include "e2e/Person.h"

namespace corvane::test
{

/** A person whose running Corvane is plugged into a virtual card. */
class Participant
{
public:
    Participant (const VirtualDisplay&, const std::string& name, const std::string& serverUrl);

    /** Creates a meeting and returns its invitation. */
    juce::String host();

    /** Returns the moment of pressing Return in the invitation field. */
    Frame join (const juce::String& invitation);

    /** Starts the meeting's metronome, or stops it. */
    void toggleMetronome();

    /** How long packets lately waited in the jitter buffer, by the diagnostics log of a meeting of two. */
    double packetWaitMs() const;

    VirtualCard card;
    Person person;

private:
    bool showsMetronome = false;
};

} // namespace corvane::test
