#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>

namespace corvane
{

/** What a host tells about its plug-in after each command that may have changed it. */
struct PluginHostReply
{
    juce::String name;
    int inputs = 0;
    int outputs = 0;
    int latency = 0; ///< In samples.
    int currentProgram = 0;
    juce::StringArray programNames;

    /** One line of JSON in UTF-8, with overlong names cut. */
    std::string encode() const;

    /** None unless the text is a complete reply about a plug-in that can run at that rate. Overlong names are cut. */
    static std::optional<PluginHostReply> decode (std::string_view json, double sampleRate);
};

} // namespace corvane
