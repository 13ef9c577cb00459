#pragma once

#include "audio/capture/SystemAudioCapture.h"
#include "audio/dsp/AsyncInputBuffer.h"
#include "audio/dsp/AutoGainSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane
{
/** Another application's sound, or the whole computer's, in the instrument's place.

    The source can be changed while audio runs: the message thread then holds a mutex which the audio thread only
    ever tries, and the instrument is silent meanwhile. A source that fails stays selected and silences nothing else.
    Message thread, where not noted otherwise. */
class CapturedInstrument
{
public:
    /** A source that is lost resets the instrument's gain stage. */
    explicit CapturedInstrument (AutoGainSettings& instrumentGain);

    /** Any thread. (identifier, label): the whole computer first. */
    static std::vector<std::pair<juce::String, juce::String>> sources (const juce::String& chosenId);

    void select (const juce::String& id) { captureId = id; }
    const juce::String& id() const noexcept { return captureId; }

    /** Finds out whether the selected source could run here, without opening it. Returns `message`. */
    juce::String checkSupport();

    /** Takes the instrument's place, if a source is selected, before there is anything to hear. */
    void enable() noexcept { enabled = captureId.isNotEmpty(); }

    /** Starts the selected source afresh, for an engine running in this format. Returns `message`. */
    juce::String start (double engineRate, int engineBlockSize);
    void stop();

    /** Follows a change of the engine's format, and stops a source that has ended. True when it did the latter. */
    bool poll (double engineRate, int engineBlockSize);

    /** Why the source cannot run or has stopped, for the user; otherwise empty. */
    const juce::String& message() const noexcept { return captureMessage; }
    /** Its part of the status line. */
    juce::String statusText() const;
    std::int64_t capturedFrames() const noexcept { return running ? capture.capturedFrames() : 0; }

    /** Any thread. */
    bool isEnabled() const noexcept { return enabled; }
    bool isRunning() const noexcept { return running; }
    bool hasFailed() const noexcept { return failed; }

    /** Audio thread; never waits. While the returned lock is owned, the block may call the two below. */
    [[nodiscard]] std::unique_lock<std::mutex> beginBlock (double engineRate, int engineBlockSize) noexcept;
    StereoFrame read() noexcept { return buffer.read(); }
    double latencyMs() const noexcept { return buffer.targetFill() * 1000.0 / captureRate; }

private:
    bool capturesSomething() const;
    juce::String refusal() const;
    juce::String open (double engineRate, int engineBlockSize);
    SystemAudioCapture::Result prepare();
    bool configureBuffer (double engineRate, int engineBlockSize);
    bool isConfiguredFor (double engineRate, int engineBlockSize) const noexcept;
    void fail (const juce::String& reason);

    AutoGainSettings& instrumentGain;
    juce::String captureId, captureLabel, captureMessage;
    std::atomic<bool> enabled { false }, running { false }, failed { false };

    /** Guards everything below. */
    std::mutex mutex;
    SystemAudioCapture capture;
    AsyncInputBuffer buffer { AsyncInputBuffer::applicationLimit };
    double captureRate = 0.0, configuredRate = 0.0;
    int configuredBlockSize = 0;
};
} // namespace corvane
