#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <optional>

namespace corvane
{

/** Carries items from one thread to one other without locking or allocating. A full ring refuses the newest item. */
template <typename Item, std::uint32_t slotCount>
class SpscRing
{
    static_assert (std::has_single_bit (slotCount), "the positions wrap around, so the size must divide 2^32");

public:
    static constexpr std::uint32_t capacity = slotCount;

    /** Writer thread. False when the ring is full. */
    bool push (const Item& item) noexcept
    {
        const auto position = written.load (std::memory_order_relaxed);

        if (position - taken.load (std::memory_order_acquire) == capacity)
            return false;

        slots[position % capacity] = item;
        written.store (position + 1, std::memory_order_release);
        return true;
    }

    /** Reader thread. Empty when nothing is waiting. */
    std::optional<Item> pop() noexcept
    {
        if (size() == 0)
            return std::nullopt;

        const auto item = peek();
        discard (1);
        return item;
    }

    /** Reader thread. The waiting item this far behind the oldest; `offset` must be below size(). */
    const Item& peek (std::uint32_t offset = 0) const noexcept
    {
        return slots[(taken.load (std::memory_order_relaxed) + offset) % capacity];
    }

    /** Reader thread. Drops up to `count` of the oldest items; by default all that are waiting. */
    void discard (std::uint32_t count = capacity) noexcept
    {
        taken.store (taken.load (std::memory_order_relaxed) + std::min (count, size()), std::memory_order_release);
    }

    /** How many items wait: at least this many for the reader, at most for the writer, an estimate for others. */
    std::uint32_t size() const noexcept
    {
        const auto first = taken.load (std::memory_order_acquire);
        return std::min (written.load (std::memory_order_acquire) - first, capacity);
    }

private:
    static constexpr size_t cacheLine = 64;

    alignas (cacheLine) std::atomic<std::uint32_t> written { 0 };
    alignas (cacheLine) std::atomic<std::uint32_t> taken { 0 };
    alignas (cacheLine) std::array<Item, capacity> slots {};
};

} // namespace corvane
