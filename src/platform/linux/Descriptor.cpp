#include "platform/Descriptor.h"

#include <unistd.h>

namespace corvane::platform
{

void Descriptor::reset (int numberToOwn) noexcept
{
    if (const auto previous = std::exchange (number, numberToOwn); previous >= 0)
        close (previous);
}

bool Descriptor::writeAll (std::string_view bytes) const noexcept
{
    while (! bytes.empty())
    {
        const auto written = TEMP_FAILURE_RETRY (write (number, bytes.data(), bytes.size()));

        if (written <= 0)
            return false;

        bytes.remove_prefix (static_cast<size_t> (written));
    }

    return true;
}

} // namespace corvane::platform
