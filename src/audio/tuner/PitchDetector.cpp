/*
 * Turns a stream of raw samples into pitch readings. Samples pass four one-pole low-pass stages,
 * are averaged in groups and land in a ring, whose newest part goes to estimatePitch about 20
 * times a second. reset has to come first with a usable rate, because process does nothing while
 * decimatedRate is 0.
 */
#include "audio/tuner/PitchDetector.h"

#include "audio/dsp/Samples.h"
#include "audio/tuner/FrameSpectrum.h"
#include "audio/tuner/PitchEstimate.h"

#include <numbers>
#include <utility>

namespace corvane
{
namespace
{
constexpr double minRate = 8000.0, maxRate = 192000.0, maxDecimatedRate = 24000.0;
constexpr double lowPassHz = 3000.0;
constexpr double analysesPerSecond = 20.0;

// A frame holds few periods of a low note. Once the note is steady, a longer one measures it better.
constexpr double lowNoteHz = 150.0, steadyCents = 30.0;
} // namespace

void PitchDetector::reset (double rate) noexcept
{
    *this = {};

    if (! (rate >= minRate && rate <= maxRate))
        return;

    // Rounding up keeps the decimated rate within the limit: 44100 Hz gives 2 and so 22050 Hz.
    decimation = (int) std::ceil (rate / maxDecimatedRate);
    decimatedRate = rate / decimation;
    coefficient = std::exp (-2.0 * std::numbers::pi * lowPassHz / rate);
}

bool PitchDetector::process (float sample)
{
    if (decimatedRate <= 0.0)
        return false;

    double value = finiteOrZero (sample);

    for (auto& stage : lowPass)
        value = stage = (stage - value) * coefficient + value;

    sum += value;

    if (++summed < decimation)
        return false;

    ring[written++ % ring.size()] = (float) (std::exchange (sum, 0.0) / decimation);
    summed = 0;

    // The count keeps rising while the first frame fills, so the first analysis comes right at
    // decimated sample 2048.
    if (++sinceAnalysis < (int) (decimatedRate / analysesPerSecond) || written < frameLength)
        return false;

    sinceAnalysis = 0;
    analyse();
    return true;
}

void PitchDetector::analyse()
{
    std::array<float, longFrameLength> inOrder;
    // The slot to be written next holds the oldest sample, so starting there puts the newest ones
    // last.
    std::ranges::rotate_copy (ring, ring.begin() + written % ring.size(), inOrder.begin());

    latest = estimatePitch (std::span (inOrder).last (frameLength), decimatedRate);

    if (! latest.valid)
    {
        validInARow = 0;
        return;
    }

    // This keeps the short-frame estimate, before any refinement. After an invalid one it restarts
    // at slot 0.
    history[validInARow++ % history.size()] = latest.frequency;

    if (holdsLowNote())
        latest.frequency = FrameSpectrum (inOrder, decimatedRate).refine (latest.frequency);
}

bool PitchDetector::holdsLowNote() const noexcept
{
    if (latest.frequency >= lowNoteHz || written < longFrameLength || validInARow < history.size())
        return false;

    const auto [lowest, highest] = std::ranges::minmax (history);
    return centsBetween (lowest, highest) < steadyCents;
}

} // namespace corvane
