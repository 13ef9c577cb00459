#pragma once

#include "platform/Descriptor.h"

#include <cstddef>
#include <memory>

namespace corvane::platform
{

/** Unnamed read/write memory that a child process reaches through an inherited handle.
    Its size is fixed for good, so the other process cannot pull the pages from under this one. */
class SharedMemory
{
public:
    /** New memory, all zero. The label is for debuggers. Null on failure. */
    static std::unique_ptr<SharedMemory> create (const char* label, std::size_t bytes);

    /** Takes an inherited handle over, so that it goes to no further process.
        Null unless it stands for memory of exactly that size. */
    static std::unique_ptr<SharedMemory> adopt (int handle, std::size_t bytes);

    ~SharedMemory();

    /** Aligned to a page. */
    void* data() const noexcept { return address; }
    int handle() const noexcept { return descriptor.get(); }

private:
    SharedMemory (Descriptor, void* mappedAddress, std::size_t mappedBytes);

    const Descriptor descriptor;
    void* const address;
    const std::size_t size;
};

} // namespace corvane::platform
