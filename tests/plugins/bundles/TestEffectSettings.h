#pragma once

namespace corvane::test
{

enum class TestFault
{
    none,
    crash,
    hang,
    changeLatency,
    emitNan
};

/** The test effect's state, which is these very bytes. By default the effect passes its input through. */
struct TestEffectSettings
{
    /** The effect behaves until it hears a sample beyond this level, and then shows its fault. */
    static constexpr float faultLevel = 0.9f;

    float gain = 1.0f;
    int latency = 0; ///< In samples: reported, and really applied.
    int program = 0; ///< 0 "Full", 1 "Половина" (half the gain), 2 "Quiet" (a quarter).
    TestFault fault = TestFault::none;
};

} // namespace corvane::test
