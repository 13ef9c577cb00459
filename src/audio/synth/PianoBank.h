#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace corvane
{

/** The recording of one key. */
struct PianoSample
{
    int rootNote = 0;
    double sampleRate = 0.0;
    juce::AudioBuffer<float> sound; ///< two channels, at least two frames
    double sharpBy = 0.0;           ///< semitones, which playing takes off again
};

/** The piano's recordings, decoded: every third key from A0 to C8. All thirty, or none. */
struct PianoBank
{
    static constexpr int lowestRoot = 21, highestRoot = 108, rootStep = 3;

    /** Reads the whole bank before it returns. */
    static PianoBank load (const juce::File& folder);

    /** As in "Ds1.ogg". */
    static juce::String fileNameOf (int rootNote);

    std::vector<PianoSample> samples; ///< ascending
    juce::String status;              ///< why there are none, for the user
};

} // namespace corvane
