#pragma once

#include "audio/AudioEngine.h"
#include "meeting/MeetingSession.h"

namespace corvane
{

/** Writes the local side's figures into a meeting's diagnostics log: devices, sources, camera and connection.
    Counters are reported as their growth since the last time. Message thread only. */
class MeetingMetrics
{
public:
    /** What only the main window knows. */
    struct WindowState
    {
        bool cameraOpen = false, galleryVisible = false, relayOnly = false;
    };

    /** All three must outlive it. */
    MeetingMetrics (AudioEngine&, const VideoDeliveryCounters& camera, DiagnosticLog&);

    /** Forgets what happened before this meeting. */
    void begin();

    /** The engine's peaks can be read only once, so whoever reads them passes them on. */
    void notePeak (std::size_t stage, float peak);

    void record (std::uint64_t session, const MeetingSession::Snapshot&, WindowState);

private:
    enum Counter
    {
        captureDrops,
        playoutDrops,
        underruns,
        captureBlocks,
        playoutBlocks,
        clips,
        cameraFrames,
        storedFrames,
        presentedFrames,
        counterCount
    };

    using Counters = std::array<juce::int64, counterCount>;

    Counters readCounters() const;
    Counters takeIncrements();
    juce::var captureFields (const Counters& increments);
    juce::var voiceFields() const;
    juce::var connectionFields (const MeetingSession::Snapshot&, bool relayOnly) const;
    juce::var stageFields (std::size_t stage) const;

    AudioEngine& engine;
    const VideoDeliveryCounters& camera;
    DiagnosticLog& log;

    Counters countersBaseline {};
    int counterEpoch = 0; ///< how often a counter was found to have started again
    std::array<float, GainStage::count> peakSinceLastRecord {};
};

} // namespace corvane
