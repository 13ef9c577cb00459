/*
 * Asks the kernel to back the whole pages inside a block before they are first written, as a mere
 * hint whose failure is ignored.
 */
#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <memory>

namespace corvane::platform
{

void prepareForWriting (std::span<std::byte> memory)
{
    const auto pageSize = static_cast<std::size_t> (getpagesize());
    void* start = memory.data();
    auto size = memory.size();

    // With 4096-byte pages, 10000 bytes that begin 100 past a boundary lose 3996 at the front, and
    // of the 6004 left one page is advised.
    if (std::align (pageSize, pageSize, start, size) != nullptr)
        for (const int advice : { MADV_HUGEPAGE, MADV_POPULATE_WRITE })
            madvise (start, size - size % pageSize, advice);
}

} // namespace corvane::platform
