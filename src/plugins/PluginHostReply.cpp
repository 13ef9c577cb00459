/*
 * Converts a reply to JSON and back. Decoding goes from syntax to the type of each field and then
 * to the plug-in limits, and the first mismatch rejects the whole reply, so callers never get a
 * partly filled one. Names are cut to the same lengths in both directions.
 */
#include "plugins/PluginHostReply.h"

#include "core/Json.h"
#include "plugins/PluginLimits.h"

namespace corvane
{
namespace
{

constexpr int maxNameLength = 512;
constexpr int maxProgramNameLength = 128;
constexpr int maxJsonDepth = 5;

// Accepts whole numbers that fit an int; a missing field, a string, a bool or a double is refused.
// Without the range check, 4294967297 would be narrowed to 1.
bool readInt (const juce::var& value, int& result)
{
    if (! (value.isInt() || value.isInt64()) || ! std::in_range<int> (static_cast<juce::int64> (value)))
        return false;

    result = value;
    return true;
}

bool readProgramNames (const juce::var& value, juce::StringArray& names)
{
    // Null for anything but an array, which includes a missing field.
    const auto* programs = value.getArray();

    // The count is checked before any name is copied, so an oversized list costs no further memory
    // here.
    if (programs == nullptr || programs->size() > pluginLimits::maxPrograms)
        return false;

    for (const auto& program : *programs)
    {
        if (! program.isString())
            return false;

        names.add (program.toString().substring (0, maxProgramNameLength));
    }

    return true;
}

} // namespace

std::string PluginHostReply::encode() const
{
    juce::Array<juce::var> programs;

    for (const auto& programName : programNames)
        programs.add (programName.substring (0, maxProgramNameLength));

    // Decoding requires each of these fields except the error.
    return toJson (makeJsonObject ({ { "name", name.substring (0, maxNameLength) },
                                     { "inputs", inputs },
                                     { "outputs", outputs },
                                     { "latency", latency },
                                     { "current", currentProgram },
                                     { "error", "" },
                                     { "programs", programs } }))
        .toStdString();
}

std::optional<PluginHostReply> PluginHostReply::decode (std::string_view json, double sampleRate)
{
    juce::var object;

    // Looking up a name in something that is not an object gives a void value, so a bare number or
    // array is refused here as well.
    if (! parseJsonBytes (json, object, maxJsonDepth) || ! object["name"].isString())
        return std::nullopt;

    PluginHostReply reply { .name = object["name"].toString().substring (0, maxNameLength) };

    if (! readInt (object["inputs"], reply.inputs) || ! readInt (object["outputs"], reply.outputs)
        || ! readInt (object["latency"], reply.latency) || ! readInt (object["current"], reply.currentProgram)
        || ! readProgramNames (object["programs"], reply.programNames))
        return std::nullopt;

    // The rate is checked first because the latency limit scales with it: at 48000 Hz, 2 seconds
    // allow 96000 samples. At least one output is required, while inputs may be 0.
    if (! pluginLimits::isValidRate (sampleRate) || ! pluginLimits::isValidLatency (reply.latency, sampleRate)
        || ! pluginLimits::areValidChannels (reply.inputs, reply.outputs))
        return std::nullopt;

    return reply;
}

} // namespace corvane
