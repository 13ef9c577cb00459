/*
 * Carries stereo frames from a writer on one clock to a reader on another. `write` clamps and
 * queues them; `read` pulls them through one sinc resampler per side, which take their input from
 * the ring in requests of 128 frames. `regulate`, called before a block's reads, trims the ratio
 * both resamplers share. Until the ring holds the target fill, `read` only lets its last output
 * decay, and a dry or overfull ring leads back to that state through `startFilling`.
 */
#include "audio/dsp/AsyncInputBuffer.h"

#include "core/SpscRing.h"

#include <common_audio/resampler/sinc_resampler.h>

namespace corvane
{
namespace
{
constexpr double minRate = 8000.0, maxRate = 384000.0;
constexpr std::uint32_t ringFrames = 8192;
constexpr int maxTargetFill = 4096, overfillFactor = 3;

constexpr std::size_t requestFrames = 128;

// What the resampler takes ahead of its output: one request and half its kernel.
constexpr int resamplerReserve = requestFrames + webrtc::SincResampler::kKernelSize / 2;

// The fill jumps with every block of either side, so the controller listens to its average and answers softly:
// at most 0.2 %, which is 3.5 cents.
constexpr double errorSmoothing = 0.02, trimPerFrame = 5.0e-6, maxTrim = 0.002;

// A new ratio means computing both kernels anew, which a smaller change is not worth.
constexpr double minRatioChange = 2.0e-5;

// A full fade in takes 128 reads; fading out, each read keeps 97 %, so about 5 % is left after
// 100.
constexpr float fadeInStep = 1.0f / 128.0f, fadeOutFactor = 0.97f;

bool isUsable (double rate, int block)
{
    return rate >= minRate && rate <= maxRate && block >= 1 && block <= maxProcessingBlock;
}
} // namespace

struct AsyncInputBuffer::Impl
{
    /** One side's resampler. Both are given the same ratios and so ask for input in step, the left one first. */
    struct Channel final : webrtc::SincResamplerCallback
    {
        Channel (Impl& buffer, bool isLeftSide) : owner (buffer), isLeft (isLeftSide) {}

        void Run (std::size_t frames, float* destination) override
        {
            // Only a full request can be split between the sides through `rightPending`, so any
            // other size gets silence and makes `read` fill anew.
            if (frames != requestFrames)
            {
                std::fill_n (destination, frames, 0.0f);
                owner.ranDry = true;
            }
            else if (isLeft)
            {
                owner.takeRequest (destination);
            }
            else
            {
                std::ranges::copy (owner.rightPending, destination);
            }
        }

        float next()
        {
            float sample = 0.0f;
            resampler.Resample (1, &sample);
            // Sinc interpolation can overshoot its input, so samples already clamped in `write`
            // are clamped again.
            return owner.limited (sample);
        }

        Impl& owner;
        const bool isLeft;
        webrtc::SincResampler resampler { 1.0, requestFrames, this };
    };

    explicit Impl (float limit) : sampleLimit (limit) {}

    float limited (float sample) const noexcept { return clampFinite (sample, -sampleLimit, sampleLimit, 0.0f); }

    // Serves both sides from one pass over the ring: the left half goes to the caller, the right
    // half waits for the right resampler's request. `read` must therefore run the left side first.
    void takeRequest (float* leftSamples) noexcept
    {
        const auto available = std::min<std::uint32_t> (ring.size(), requestFrames);

        for (std::uint32_t i = 0; i < requestFrames; ++i)
        {
            // Zeros pad a short request: with 100 frames waiting, the last 28 are silent.
            const auto frame = i < available ? ring.peek (i) : StereoFrame {};
            leftSamples[i] = frame.left;
            rightPending[i] = frame.right;
        }

        ring.discard (available);
        heldFrames += requestFrames;

        if (available < requestFrames)
        {
            ++underruns;
            ranDry = true;
        }
    }

    void setRatio (double newRatio) noexcept
    {
        ratio = newRatio;
        left.resampler.SetRatio (ratio);
        right.resampler.SetRatio (ratio);
    }

    // The smoothed error and the ratio survive, so the clock drift learned so far still counts
    // after a dry ring.
    void startFilling() noexcept
    {
        left.resampler.Flush();
        right.resampler.Flush();
        heldFrames = 0.0;
        running = ranDry = false;
        fade = 0.0f;
    }

    const float sampleLimit;
    SpscRing<StereoFrame, ringFrames> ring;
    std::atomic<std::uint64_t> overflows { 0 }, underruns { 0 };
    std::atomic<int> targetFill { 256 };

    // The reader's own
    Channel left { *this, true }, right { *this, false };
    std::array<float, requestFrames> rightPending {};
    double nominalRatio = 1.0, ratio = 1.0, smoothedError = 0.0;
    double heldFrames = 0.0; ///< taken from the ring but not yet played
    StereoFrame output;
    float fade = 0.0f;
    bool running = false, ranDry = false;
};

AsyncInputBuffer::AsyncInputBuffer (float sampleLimit) : impl (std::make_unique<Impl> (sampleLimit)) {}

AsyncInputBuffer::~AsyncInputBuffer() = default;

void AsyncInputBuffer::resetCounters() noexcept
{
    impl->overflows = 0;
    impl->underruns = 0;
}

bool AsyncInputBuffer::configure (double sourceRate, double engineRate, int sourceBlock, int engineBlock) noexcept
{
    if (! isUsable (sourceRate, sourceBlock) || ! isUsable (engineRate, engineBlock))
        return false;

    const auto ratio = sourceRate / engineRate;
    // One source block, what an engine block consumes at the highest trim, and the reserve. At 48
    // kHz on both sides with blocks of 480 and 128 that is 480 + 129 + 144 = 753 frames.
    const auto target = sourceBlock + (int) std::ceil (ratio * engineBlock * (1.0 + maxTrim)) + resamplerReserve;

    if (target > maxTargetFill)
        return false;

    impl->ring.discard();
    impl->targetFill = target;
    impl->nominalRatio = ratio;
    impl->setRatio (ratio);
    impl->startFilling();
    impl->smoothedError = 0.0;
    impl->output = {};
    return true;
}

void AsyncInputBuffer::write (float left, float right) noexcept
{
    if (! impl->ring.push ({ impl->limited (left), impl->limited (right) }))
        ++impl->overflows;
}

void AsyncInputBuffer::regulate() noexcept
{
    auto& state = *impl;
    const auto target = (std::uint32_t) targetFill();

    // With a target of 753, more than 2259 waiting frames cut the ring back to 753, enough for
    // reading to resume at once with a fresh fade.
    if (const auto waiting = state.ring.size(); waiting > overfillFactor * target)
    {
        state.ring.discard (waiting - target);
        state.overflows += waiting - target;
        state.startFilling();
    }

    // `heldFrames` makes the sum a double, so a fill below the target gives a negative error
    // instead of wrapping round. It also evens out the steps of 128 that requests take from the
    // ring.
    const auto error = state.ring.size() + state.heldFrames - target;
    state.smoothedError += errorSmoothing * (error - state.smoothedError);

    // A smoothed error of 400 frames reaches the limit: 400 * 5.0e-6 = 0.002. A fuller ring raises
    // the ratio and is consumed faster.
    const auto wanted = state.nominalRatio * (1.0 + std::clamp (trimPerFrame * state.smoothedError, -maxTrim, maxTrim));

    if (std::abs (wanted - state.ratio) >= state.nominalRatio * minRatioChange)
        state.setRatio (wanted);
}

StereoFrame AsyncInputBuffer::read() noexcept
{
    auto& state = *impl;

    if (! state.running && (int) state.ring.size() < targetFill())
        return state.output = { state.output.left * fadeOutFactor, state.output.right * fadeOutFactor };

    state.running = true;
    state.fade = std::min (state.fade + fadeInStep, 1.0f);
    state.output.left = state.left.next() * state.fade;
    state.output.right = state.right.next() * state.fade;
    state.heldFrames -= state.ratio;

    // Checked after both sides have run, so that they are flushed together and stay in step.
    if (state.ranDry)
        state.startFilling();

    return state.output;
}

int AsyncInputBuffer::targetFill() const noexcept
{
    return impl->targetFill;
}

std::uint64_t AsyncInputBuffer::overflows() const noexcept
{
    return impl->overflows;
}

std::uint64_t AsyncInputBuffer::underruns() const noexcept
{
    return impl->underruns;
}

} // namespace corvane
