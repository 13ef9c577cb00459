/*
 * Each frame's level is measured on the undelayed input, decides whether the gate is open and
 * moves a smoothed gain, which then multiplies the frame read from the delay line. In adaptive
 * mode the same level also feeds ten-millisecond windows, whose peaks slowly move the noise floor
 * and with it the threshold. `configure` turns the settings into coefficients and sample counts at
 * the prepared rate, so it has to run again after `prepare`.
 */
#include "audio/dsp/NoiseGate.h"

#include <utility>

namespace corvane
{
namespace
{
constexpr double maxLookaheadSeconds = 0.01;
constexpr double crossfadeSeconds = 0.005;

// An open gate holds down to this share of the threshold, so that a level hovering near it does not chatter.
constexpr float hysteresis = 0.5f;

// The glide only approaches its ends; from this close it lands on them.
constexpr double snapToClosed = 1.0e-8, snapToOpen = 1.0e-6;

constexpr double floorWindowSeconds = 0.01;
constexpr double quietSecondsBeforeLearning = 0.3;

// Slow to rise, so that a soft passage is not mistaken for noise.
constexpr float floorRiseDbPerSecond = 1.0f, floorFallDbPerSecond = 8.0f;
constexpr float marginAboveFloorDb = 12.0f;
constexpr float lowestFloorDb = -100.0f, lowestFloorLevel = 1.0e-5f, lowestThresholdDb = -80.0f;

// The share of the remaining distance kept per sample: after the given time about 37 % of it is
// left.
float smoothingCoefficient (float milliseconds, double rate)
{
    return (float) std::exp (-1000.0 / (rate * milliseconds));
}
} // namespace

NoiseGate::NoiseGate()
{
    prepare (defaultProcessingRate);
}

void NoiseGate::prepare (double rate)
{
    sampleRate = clampFinite (rate, minProcessingRate, maxProcessingRate, defaultProcessingRate);
    // The extra slot lets the longest delay be read while the newest frame is already stored: 480
    // samples at 48 kHz need 481 slots.
    line.assign ((std::size_t) std::ceil (sampleRate * maxLookaheadSeconds) + 1, {});
    crossfadeLength = std::max (1, (int) (sampleRate * crossfadeSeconds));
    windowLength = std::max (1, (int) (sampleRate * floorWindowSeconds));

    writePosition = holdLeft = delay = previousDelay = crossfadeLeft = 0;
    open = configured = false;
    currentGain = 1.0;
    resetFloor();
}

void NoiseGate::configure (const GateSettings& wanted) noexcept
{
    const auto previous = std::exchange (settings, wanted.sanitised());

    // This runs every block, so a reset without a relevant change would wipe out the learned floor
    // each time.
    if (! configured || settings.adaptive != previous.adaptive || settings.threshold != previous.threshold
        || (settings.enabled && ! previous.enabled))
        resetFloor();

    attackCoefficient = smoothingCoefficient (settings.attack, sampleRate);
    releaseCoefficient = smoothingCoefficient (settings.release, sampleRate);

    const auto looksAhead = settings.enabled && settings.lookahead;
    const auto wantedDelay = looksAhead ? (int) std::lround (settings.bufferMs * sampleRate / 1000.0) : 0;

    if (std::exchange (configured, true))
    {
        requestDelay (wantedDelay);
    }
    else
    {
        // The first call has no earlier output to fade from, so delay and gain are set at once.
        delay = previousDelay = wantedDelay;
        currentGain = settings.enabled ? 0.0 : 1.0;
    }

    // The hold time counts from when the last loud sample has left the delay line.
    const auto longestDelay = crossfadeLeft > 0 ? std::max (delay, previousDelay) : delay;
    // With 5 ms of lookahead and 100 ms of hold at 48 kHz this is 240 + 4800 samples.
    holdLength = longestDelay + (int) (settings.hold * sampleRate / 1000.0);
}

void NoiseGate::resetFloor() noexcept
{
    setThreshold (settings.threshold);
    // Starting one margin below the user's threshold makes learning begin exactly there: -40 dB
    // gives a floor of -52 dB.
    noiseFloorDb = std::max (settings.threshold - marginAboveFloorDb, lowestFloorDb);
    window = {};
    quietSamples = 0;
}

StereoFrame NoiseGate::process (float left, float right) noexcept
{
    const StereoFrame input { finiteOrZero (left), finiteOrZero (right) };
    const auto level = std::max (std::abs (input.left), std::abs (input.right));

    decide (level);
    glide();

    if (settings.enabled && settings.adaptive)
        learnFloor (level);

    const auto output = delayed (input);
    return { output.left * gain(), output.right * gain() };
}

void NoiseGate::setThreshold (float decibels) noexcept
{
    thresholdDb = decibels;
    thresholdLinear = gainOfDecibels (decibels);
}

void NoiseGate::requestDelay (int samples) noexcept
{
    // A change during a crossfade is asked for again by a later block.
    if (samples == delay || crossfadeLeft > 0)
        return;

    previousDelay = std::exchange (delay, samples);
    crossfadeLeft = crossfadeLength;
}

void NoiseGate::decide (float level) noexcept
{
    // A threshold of -40 dB is 0.01 linear: a closed gate opens at 0.01, and an open one renews
    // its hold down to 0.005.
    if (level >= (open ? hysteresis : 1.0f) * thresholdLinear)
    {
        open = true;
        holdLeft = holdLength;
    }
    else if (holdLeft > 0)
    {
        --holdLeft;
    }
    else
    {
        open = false;
    }
}

void NoiseGate::glide() noexcept
{
    const auto target = open || ! settings.enabled ? 1.0 : 0.0;
    currentGain = (currentGain - target) * (target > currentGain ? attackCoefficient : releaseCoefficient) + target;

    if (currentGain < snapToClosed)
        currentGain = 0.0;
    else if (currentGain > 1.0 - snapToOpen)
        currentGain = 1.0;
}

void NoiseGate::learnFloor (float level) noexcept
{
    window.peak = std::max (window.peak, level);
    // One sample with the gate open or still fading out spoils the whole window, so the tail of a
    // phrase is not learned as noise.
    window.allClosed = window.allClosed && ! open && currentGain < closedGain;

    if (++window.samples < windowLength)
        return;

    const auto finished = std::exchange (window, {});
    // Capped at one second so that the count cannot overflow in a long silence. Any spoiled window
    // starts the wait of 0.3 s over.
    quietSamples = finished.allClosed ? std::min ((int) sampleRate, quietSamples + windowLength) : 0;

    if (quietSamples < quietSecondsBeforeLearning * sampleRate)
        return;

    const auto seconds = (float) (windowLength / sampleRate);
    const auto heardDb = 20.0f * std::log10 (std::max (finished.peak, lowestFloorLevel));
    // For a 10 ms window the floor moves by at most 0.01 dB up or 0.08 dB down, however far away
    // the measured peak is.
    noiseFloorDb +=
        std::clamp (heardDb - noiseFloorDb, -floorFallDbPerSecond * seconds, floorRiseDbPerSecond * seconds);
    setThreshold (std::clamp (noiseFloorDb + marginAboveFloorDb, lowestThresholdDb, settings.threshold));
}

StereoFrame NoiseGate::delayed (StereoFrame input) noexcept
{
    const auto length = (int) line.size();
    // Wraps by hand: with 481 slots, 240 samples back from position 10 is slot 251.
    const auto back = [&] (int samples)
    { return line[(std::size_t) (writePosition - samples + (samples > writePosition ? length : 0))]; };

    line[(std::size_t) writePosition] = input;
    auto output = back (delay);

    if (crossfadeLeft > 0)
    {
        const auto old = back (previousDelay);
        // Falls from 1 to 1 / `crossfadeLength`, after which the new delay is heard alone.
        const auto oldShare = (float) crossfadeLeft-- / (float) crossfadeLength;
        output = { std::lerp (output.left, old.left, oldShare), std::lerp (output.right, old.right, oldShare) };
    }

    if (++writePosition == length)
        writePosition = 0;

    return output;
}

} // namespace corvane
