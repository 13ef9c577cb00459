/*
 * Wraps an eventfd as an event that processes can share by inheriting its descriptor.
 */
#include "platform/SharedEvent.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>

namespace corvane::platform
{

SharedEvent::SharedEvent() : descriptor (eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SharedEvent::SharedEvent (int inheritedHandle)
    : descriptor (fcntl (inheritedHandle, F_SETFD, FD_CLOEXEC) == 0 ? inheritedHandle : -1)
{
}

void SharedEvent::set() noexcept
{
    eventfd_write (handle(), 1);
}

bool SharedEvent::wait (std::chrono::milliseconds timeout) noexcept
{
    pollfd request { handle(), POLLIN };
    eventfd_t count = 0;
    // Reading sets the counter back to zero, so three calls of set() before a wait wake it once.
    // When another waiter reads first, this one returns false.
    return poll (&request, 1, static_cast<int> (timeout.count())) > 0 && eventfd_read (handle(), &count) == 0;
}

} // namespace corvane::platform
