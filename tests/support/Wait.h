#pragma once

#include <chrono>
#include <functional>

namespace corvane::test
{

using namespace std::chrono_literals;

/** Polls until the condition holds; false when it still does not after the timeout, which is generous because only a
    failing test waits for it. On JUCE's message thread, messages and timers run meanwhile. */
[[nodiscard]] bool waitUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);

/** The same, but no message or timer runs meanwhile, even on JUCE's message thread: for what has to come about before
    the message loop has a say. */
[[nodiscard]] bool waitHoldingMessages (const std::function<bool()>& condition,
                                        std::chrono::milliseconds timeout = 30s);

} // namespace corvane::test
