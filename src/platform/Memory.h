#pragma once

#include <cstddef>
#include <span>

namespace corvane::platform
{

/** Says that megabytes of fresh memory are about to be filled, so that the system can provide them in one go and not
    page by page. Only a hint: the contents do not change, and nothing can fail. */
void prepareForWriting (std::span<std::byte>);

} // namespace corvane::platform
