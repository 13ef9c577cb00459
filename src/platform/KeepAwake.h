#pragma once

#include <memory>

namespace corvane::platform
{

/** While this lives the display stays on and the computer does not sleep.
    The system drops the request by itself when the process dies. Use it from one thread. */
class KeepAwake
{
public:
    /** Null unless the system granted both. The texts are what the desktop shows to the user. */
    static std::unique_ptr<KeepAwake> request (const char* application, const char* reason);

    virtual ~KeepAwake() = default;

    /** Ends the request, as destruction does, and says whether the system confirmed it. */
    virtual bool withdraw() = 0;
};

} // namespace corvane::platform
