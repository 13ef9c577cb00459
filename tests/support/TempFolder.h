#pragma once

#include "platform/Folders.h"

namespace corvane::test
{

/** A new private folder that is deleted, with all that it holds, at the end of the scope. */
class TempFolder
{
public:
    TempFolder() = default;
    ~TempFolder();

    const juce::File& folder() const { return root; }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }
    std::string path (const juce::String& name = {}) const { return file (name).getFullPathName().toStdString(); }

private:
    const juce::File root = platform::createPrivateFolder ("cv");

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

} // namespace corvane::test
