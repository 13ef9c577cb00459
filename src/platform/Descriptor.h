#pragma once

#include <string_view>
#include <utility>

namespace corvane::platform
{

/** Owns one of the system's descriptors and closes it. A negative number means none. */
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor (int numberToOwn) noexcept : number (numberToOwn) {}
    Descriptor (Descriptor&& other) noexcept : number (other.release()) {}
    ~Descriptor() { reset(); }

    Descriptor& operator= (Descriptor&& other) noexcept
    {
        reset (other.release());
        return *this;
    }

    int get() const noexcept { return number; }
    explicit operator bool() const noexcept { return number >= 0; }

    /** Gives the descriptor up without closing it. */
    int release() noexcept { return std::exchange (number, -1); }

    void reset (int numberToOwn = -1) noexcept;

    /** Writes all of the bytes, however many calls that takes. False on an error. */
    bool writeAll (std::string_view bytes) const noexcept;

private:
    int number = -1;
};

} // namespace corvane::platform
