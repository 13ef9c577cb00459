#pragma once

#include <cstdint>
#include <vector>

namespace corvane
{

/** Delays a performer's click by their own round trip, so that the listeners get the click and the playing
    lined up as the performer heard them. Audio thread only. */
class ReferenceDelay
{
public:
    static constexpr int maxDelaySamples = 96000;

    /** The source that the click is lined up with. */
    enum class Path
    {
        none,
        voice,
        instrument ///< or the MIDI sound
    };

    /** Another path or run empties the line. Once it sounds, the delay moves by one sample per call. */
    void set (Path, std::int64_t runId, int delaySamples) noexcept;

    /** The delayed click; silence while the run id is 0. */
    float process (float click) noexcept;

private:
    std::vector<float> line = std::vector<float> (maxDelaySamples + 1);
    Path path = Path::none;
    std::int64_t run = 0;
    int writePosition = 0, fill = 0, delay = 0;
};

} // namespace corvane
