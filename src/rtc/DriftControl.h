#pragma once

namespace corvane
{
/** The slow loop that holds a jitter buffer at its target by playing it at most 0.2 % faster or slower:
    3.5 cents of pitch, reached over ten seconds, in place of the audible cuts that suit speech. */
class DriftControl
{
public:
    /** Once per 10 ms block, with the frames buffered beyond the target (negative when short of it).
        Returns whether ratio() changed, which is rare because each change rebuilds the resamplers' kernels. */
    bool update (double excessFrames) noexcept;

    /** Input frames to consume per output frame. */
    double ratio() const noexcept { return appliedRatio; }

private:
    double smoothedExcess = 0.0;
    double exactRatio = 1.0;
    double appliedRatio = 1.0;
};
} // namespace corvane
