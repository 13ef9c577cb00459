#pragma once

#include <functional>

namespace corvane::platform
{

/** Turns the system's requests to end the process (logging out, a service manager, Ctrl+C in a terminal) into a
    call on the message thread, so that the program can quit as it does when its window is closed.
    Writing to a connection that the other side has closed ends the process no longer either.
    One at a time; message thread only. */
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;
};

} // namespace corvane::platform
