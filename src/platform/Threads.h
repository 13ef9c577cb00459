#pragma once

#include <atomic>
#include <string_view>
#include <thread>

namespace corvane::platform
{

/** Names the calling thread for debuggers and process monitors.
    Where the system allows only short names, a leading "Corvane " is dropped before the end is. */
void setCurrentThreadName (std::string_view name);

/** Asks for real-time scheduling of the calling thread: of the system, and where it refuses an ordinary user,
    of the desktop's broker of real-time rights. False when both refuse, which is no error: the thread goes on at
    its normal priority. It may wait for a system service, so a thread asks once, as it starts. */
bool requestRealtimePriority();

/** Asks the same for a thread that must never wait, such as one that a driver starts and first lets us see in its
    first callback: it only names itself, and a thread of this object's own does the asking. */
class RealtimeRequest
{
public:
    /** Starts the thread that will ask, which waits until it is told for whom. */
    RealtimeRequest();
    /** Waits for an answer that is on its way. */
    ~RealtimeRequest();

    /** On the thread to be raised; neither allocates nor blocks. Only the first call counts. */
    void forCallingThread() noexcept;

private:
    static constexpr int nobody = 0, ended = -1;

    std::atomic<int> thread { nobody };
    std::jthread asker;
};

} // namespace corvane::platform
