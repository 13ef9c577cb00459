#pragma once

#include "platform/Descriptor.h"

#include <chrono>

namespace corvane::platform
{

/** Wakes one thread, in this process or in a child that inherited the handle. It stays set until a wait sees it. */
class SharedEvent
{
public:
    /** A new event, not set. */
    SharedEvent();
    /** Takes an inherited handle over, so that it goes to no further process. */
    explicit SharedEvent (int inheritedHandle);

    /** False when the event could not be made, or the handle stands for nothing. */
    bool isValid() const noexcept { return static_cast<bool> (descriptor); }
    int handle() const noexcept { return descriptor.get(); }

    /** Never blocks, so an audio thread may call it. */
    void set() noexcept;
    /** False when the event was not set in that time. */
    bool wait (std::chrono::milliseconds) noexcept;

private:
    Descriptor descriptor;
};

} // namespace corvane::platform
