#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace corvane
{

/** Publishes a small record from one writer to any readers. Neither side ever waits:
    a reader that meets a write in progress gets nothing, and goes on with what it had. */
template <typename Record>
class SeqLock
{
    static_assert (std::is_trivially_copyable_v<Record>);

public:
    SeqLock() noexcept { store (Record {}); }

    /** One thread at a time. */
    void store (const Record& record) noexcept
    {
        std::array<Word, wordCount> copy {};
        std::memcpy (copy.data(), &record, sizeof (Record));

        const auto before = sequence.load (std::memory_order_relaxed);
        sequence.store (before + 1, std::memory_order_relaxed);

        // Released one by one: a reader that sees any new word also sees the odd sequence.
        for (size_t i = 0; i < wordCount; ++i)
            words[i].store (copy[i], std::memory_order_release);

        sequence.store (before + 2, std::memory_order_release);
    }

    /** Any thread. Empty when each of the attempts overlapped a write. */
    std::optional<Record> tryLoad (int attempts = 1) const noexcept
    {
        while (attempts-- > 0)
        {
            std::array<Word, wordCount> copy;
            const auto before = sequence.load (std::memory_order_acquire);

            for (size_t i = 0; i < wordCount; ++i)
                copy[i] = words[i].load (std::memory_order_acquire);

            if (before % 2 == 0 && before == sequence.load (std::memory_order_relaxed))
            {
                Record record;
                std::memcpy (static_cast<void*> (&record), copy.data(), sizeof (Record));
                return record;
            }
        }

        return std::nullopt;
    }

private:
    using Word = std::uint64_t;
    static constexpr size_t wordCount = (sizeof (Record) + sizeof (Word) - 1) / sizeof (Word);

    std::atomic<std::uint64_t> sequence { 0 };
    std::array<std::atomic<Word>, wordCount> words {};
};

} // namespace corvane
