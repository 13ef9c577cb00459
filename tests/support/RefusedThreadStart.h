#pragma once

#include <string>

namespace corvane::test
{

/** Makes one thread fail to start, as a thread does when the system has no room for another: the n-th start from now
    on that a thread of the given name (as the system shows it) makes. Only one may be armed at a time. */
class RefusedThreadStart
{
public:
    RefusedThreadStart (std::string starterName, int nth);
    ~RefusedThreadStart();

    RefusedThreadStart (const RefusedThreadStart&) = delete;
    RefusedThreadStart& operator= (const RefusedThreadStart&) = delete;

    /** Whether that start has come and been refused. */
    bool happened() const;
};

} // namespace corvane::test
