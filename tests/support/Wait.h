#pragma once

#include <chrono>
#include <functional>

namespace corvane::test
{

using namespace std::chrono_literals;

/** Polls until the condition holds; false when it still does not after the timeout, which is generous because only a
    failing test waits for it. On JUCE's message thread, messages and timers run meanwhile. */
[[nodiscard]] bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);

} // namespace corvane::test
