#pragma once

#include "platform/Descriptor.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <span>
#include <vector>

/** What updating the program needs of the system. */
namespace corvane::platform
{

/** This system's name in update manifests. */
extern const char* const updatePlatform;

/** The operating system's version as X.Y.Z; empty when it cannot be found. */
juce::String systemVersion();

/** The same place, named without symbolic links. It need not exist. */
juce::File resolveLinks (const juce::File&);

/** Creates the folder if need be, and lets only this user into it. */
bool makeFolderPrivate (const juce::File&);

/** A regular file, held open: whatever happens to its name, this is the file that is read and the file that is run. */
class HeldFile
{
public:
    /** Empty when it cannot be opened, or is a link or anything else but a regular file. */
    static std::optional<HeldFile> open (const juce::File&);

    /** The bytes from this position on, as many as fit the buffer and exist. Empty on an error. */
    std::optional<std::string_view> read (std::int64_t position, std::span<char> buffer) const;

    bool makeExecutable() const;

    /** Runs it as a program that lives on after we quit. False when it did not start. */
    bool start (const std::vector<std::string>& arguments) const;

private:
    explicit HeldFile (Descriptor opened) : descriptor (std::move (opened)) {}

    Descriptor descriptor;
};

} // namespace corvane::platform
