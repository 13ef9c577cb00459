/*
 * Remembers the old value of an environment variable, sets a new one and puts the old one back at
 * the end. Objects for the same variable must end in the reverse order of their creation.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace corvane::test
{

/** Sets an environment variable until the end of the scope. */
class ScopedVariable
{
public:
    ScopedVariable (std::string variableName, const std::string& value) : name (std::move (variableName))
    {
        if (const auto* old = std::getenv (name.c_str()))
            previous = old;

        setenv (name.c_str(), value.c_str(), 1);
    }

    // A variable that did not exist is removed, not left empty.
    ~ScopedVariable() { previous ? setenv (name.c_str(), previous->c_str(), 1) : unsetenv (name.c_str()); }

    ScopedVariable (const ScopedVariable&) = delete;
    ScopedVariable& operator= (const ScopedVariable&) = delete;

private:
    const std::string name;
    std::optional<std::string> previous;
};

} // namespace corvane::test
