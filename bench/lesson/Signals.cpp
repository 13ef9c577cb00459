/*
 * Generates the test signals and analyses their recordings. Each signal is a pure function of the
 * frame, so a recording can be compared with what was played without storing it. Pulses give the
 * delay, onsets the moments at which sound begins, and the steady tone shows damage, piece by
 * piece. Results are in milliseconds, frames or shares.
 */
#include "Signals.h"

#include <complex>
#include <numbers>

namespace corvane::test
{
namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double amplitude = 0.5;

// Far below anything that we play, far above the codec's noise.
constexpr float silenceLevel = 0.002f;

// Three and a half periods to a packet, so that one dropped or played twice cannot go unnoticed.
constexpr double toneHertz = 350.0;

double phaseAt (std::size_t frame, double hertz)
{
    return twoPi * hertz * double (frame) / cardRate;
}

// One piece of a recording, compared with the steady tone at whatever phase it arrives.
struct TonePiece
{
    explicit TonePiece (std::span<const float> samples)
    {
        std::complex<double> sum;

        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            sum += double (samples[i]) * std::polar (1.0, phaseAt (i, toneHertz));
            power += samples[i] * samples[i] / double (samples.size());
        }

        // The size of the complex sum does not depend on the phase. A tone of amplitude 0.5 gives
        // level 0.5 and power 0.125.
        level = 2.0 * std::abs (sum) / double (samples.size());
    }

    /** The power that is left when the best fitting tone of this level is taken away, as a share of that tone's. */
    double errorAgainst (double toneLevel) const
    {
        // The same tone leaves 0.125 - 0.25 + 0.125 = 0, silence leaves 1, and a tone 10 % too
        // loud leaves 0.01.
        const auto tonePower = toneLevel * toneLevel / 2.0;
        return (power - toneLevel * level + tonePower) / tonePower;
    }

    double level = 0.0, power = 0.0;
};
} // namespace

float pulses (Frame frame)
{
    // Shifted by half a bump to put the peak on the multiple: frame 24000 gets position 24 of 48,
    // where the cosine is -1 and the value 0.5.
    const auto position = (frame + framesPerMs / 2) % pulsePeriod;
    return position < framesPerMs ? float (amplitude * (1.0 - std::cos (twoPi * position / framesPerMs)) / 2.0) : 0.0f;
}

float steadyTone (Frame frame)
{
    return float (amplitude * std::sin (phaseAt (frame, toneHertz)));
}

float melody (Frame frame)
{
    constexpr std::array notesHertz { 220.0, 277.2, 329.6, 440.0, 370.0 };
    constexpr Frame noteFrames = 400 * framesPerMs;

    // Phase and decay restart with each note, which begins at zero and fades to about 5 %.
    const auto age = frame % noteFrames;
    const auto phase = phaseAt (age, notesHertz[frame / noteFrames % notesHertz.size()]);
    return float (amplitude * std::exp (-3.0 * age / noteFrames) * std::sin (phase + std::sin (phase)));
}

std::vector<double> pulseDelaysMs (std::span<const float> samples)
{
    std::vector<double> delays;

    // The highest sample's position within its period is the delay: 1920 frames are 40 ms. Silent
    // periods and an incomplete last one give no value.
    for (; samples.size() >= pulsePeriod; samples = samples.subspan (pulsePeriod))
        if (const auto peak = std::max_element (samples.begin(), samples.begin() + pulsePeriod); *peak > silenceLevel)
            delays.push_back (double (peak - samples.begin()) / framesPerMs);

    return delays;
}

std::vector<int> onsets (std::span<const float> samples)
{
    constexpr int minSilenceFrames = 100 * framesPerMs;
    std::vector<int> found;

    // `lastSound` moves with every loud sample, so the zero crossings of a tone do not count as
    // silence. It starts at 0, so a sound already there in the first 100 ms is no onset.
    for (int i = 0, lastSound = 0; i < std::ssize (samples); ++i)
        if (std::abs (samples[std::size_t (i)]) > silenceLevel && i - std::exchange (lastSound, i) >= minSilenceFrames)
            found.push_back (i);

    return found;
}

double damagedShare (std::span<const float> samples)
{
    constexpr std::size_t pieceFrames = 10 * framesPerMs;
    constexpr double maxError = 0.05 * 0.05;

    std::vector<TonePiece> pieces;
    std::vector<double> levels;

    for (; samples.size() >= pieceFrames; samples = samples.subspan (pieceFrames))
        levels.push_back (pieces.emplace_back (samples.first (pieceFrames)).level);

    // Judged by the recording's own median, so a changed volume is no damage. The lower bound
    // keeps silence from dividing by zero and makes all of it count as damaged.
    const auto usualLevel = std::max (median (levels), double (silenceLevel));
    const auto isDamaged = [&] (const TonePiece& piece) { return piece.errorAgainst (usualLevel) > maxError; };
    return double (std::ranges::count_if (pieces, isDamaged)) / double (pieces.size());
}

double median (std::vector<double> values)
{
    if (values.empty())
        throw std::runtime_error ("nothing was heard");

    std::ranges::sort (values);
    // For an even count this is the upper of the middle two: 3 for 1, 2, 3 and 4.
    return values[values.size() / 2];
}

} // namespace corvane::test
