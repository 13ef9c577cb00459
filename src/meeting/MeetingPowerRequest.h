#pragma once

#include <memory>

namespace corvane
{
namespace platform
{
class KeepAwake;
}

/** Keeps the display on and the computer awake: nobody touches the mouse while playing.
    Message thread only. Destroying the request releases it. */
class MeetingPowerRequest
{
public:
    MeetingPowerRequest();
    ~MeetingPowerRequest();

    /** True when the request is held afterwards. A refused request holds nothing and may be tried again. */
    bool acquire();

    /** False when the system reported an error; nothing is held afterwards either way. */
    bool release();

private:
    std::unique_ptr<platform::KeepAwake> handle;
};

} // namespace corvane
