/*
 * Shares memory between processes through an anonymous file: create() makes and sizes it, then
 * maps it by way of adopt(), which also takes a handle received from elsewhere.
 */
#include "platform/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform
{

std::unique_ptr<SharedMemory> SharedMemory::create (const char* label, std::size_t bytes)
{
    Descriptor memory (memfd_create (label, MFD_CLOEXEC | MFD_ALLOW_SEALING));

    // Sized first, since the seals then forbid shrinking, growing and further sealing. A mapping
    // thus cannot lose its pages to a truncation, which would make access to them fatal.
    if (! memory || ftruncate (memory.get(), static_cast<off_t> (bytes)) != 0
        || fcntl (memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return nullptr;

    return adopt (memory.release(), bytes);
}

std::unique_ptr<SharedMemory> SharedMemory::adopt (int handle, std::size_t bytes)
{
    if (fcntl (handle, F_SETFD, FD_CLOEXEC) != 0)
        return nullptr;

    // From here on the handle is owned, and closed on each failure below.
    Descriptor memory (handle);
    struct stat status = {};

    // The size must match exactly, as the whole of it is mapped and later unmapped.
    if (fstat (handle, &status) != 0 || status.st_size != static_cast<off_t> (bytes))
        return nullptr;

    auto* address = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);

    if (address == MAP_FAILED)
        return nullptr;

    return std::unique_ptr<SharedMemory> (new SharedMemory (std::move (memory), address, bytes));
}

SharedMemory::SharedMemory (Descriptor memory, void* mappedAddress, std::size_t mappedBytes)
    : descriptor (std::move (memory)), address (mappedAddress), size (mappedBytes)
{
}

SharedMemory::~SharedMemory()
{
    munmap (address, size);
}

} // namespace corvane::platform
