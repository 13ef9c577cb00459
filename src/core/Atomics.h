#pragma once

#include <atomic>
#include <type_traits>

namespace corvane
{

/** Raises `target` to at least `value` without locking. True when it rose; NaN never raises it. */
template <typename T>
bool storeMax (std::atomic<T>& target, std::type_identity_t<T> value) noexcept
{
    for (auto seen = target.load (std::memory_order_relaxed); seen < value;)
        if (target.compare_exchange_weak (seen, value, std::memory_order_relaxed))
            return true;

    return false;
}

} // namespace corvane
