/*
 * Replaces libFuzzer's own mutation with one that picks a line of the input, parses it, changes
 * one value inside it and writes it back in place. Lines without values to change, and one input
 * in five, fall back to changing bytes. The random choices come from the seed, so the same input
 * and seed give the same result.
 */
#pragma once

#include "Input.h"
#include "core/Json.h"
#include "core/Text.h"

/*  Mutation for inputs whose lines are JSON objects. Changing bytes at random would seldom get past the parser, so
    most mutations change one value and leave the syntax whole. A target asks for it by including this file. */

extern "C" std::size_t LLVMFuzzerMutate (std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace corvane::fuzz
{

// Lists the values below the parent, at every depth, but not the parent itself. The pointers lead
// into the tree, so they hold only until its arrays or objects change.
inline void collectValues (const juce::var& parent, std::vector<juce::var*>& values)
{
    const auto add = [&] (juce::var& value)
    {
        values.push_back (&value);
        collectValues (value, values);
    };

    if (auto* array = parent.getArray())
        std::ranges::for_each (*array, add);
    else if (auto* object = parent.getDynamicObject())
        for (int i = 0; i < object->getProperties().size(); ++i)
            add (*object->getProperties().getVarPointerAt (i));
}

// The spare room lets the mutation lengthen the text; the second resize cuts it to the length that
// was used.
inline std::string mutateBytes (std::string bytes)
{
    constexpr auto maxGrowth = 64;
    const auto size = bytes.size();
    bytes.resize (size + maxGrowth);
    bytes.resize (LLVMFuzzerMutate (reinterpret_cast<std::uint8_t*> (bytes.data()), size, bytes.size()));
    return bytes;
}

inline juce::var mutateValue (const juce::var& value, const juce::var& another, juce::Random& random)
{
    // A shift of 10 gives 1024 or 1023, and the complement in the list gives -1025 or -1024.
    const auto nearPowerOfTwo = juce::int64 ((1ull << random.nextInt (64)) - std::uint64_t (random.nextInt (2)));
    // The clone matters when the other value encloses the one being replaced: sharing it would
    // make the object contain itself, and writing it out would not end.
    const juce::var oddities[] { {},    true,           false,           "",
                                 -1,    nearPowerOfTwo, ~nearPowerOfTwo, random.nextInt (300),
                                 1e308, -1e308,         1e-320,          0x1p63,
                                 0.5,   another.clone() };

    // Bytes that are no longer valid UTF-8 leave the string as it was.
    if (value.isString() && random.nextInt (4) != 0)
        return decodeUtf8 (mutateBytes (value.toString().toStdString())).value_or (value.toString());

    // Flips one bit below the sign: 5 with bit 3 flipped becomes 13.
    if ((value.isInt() || value.isInt64()) && random.nextBool())
        return juce::int64 (value) ^ (juce::int64 (1) << random.nextInt (63));

    return oddities[random.nextInt (int (std::size (oddities)))];
}

inline std::string mutateLine (std::string_view line, juce::Random& random)
{
    constexpr auto maxDepth = 16;
    juce::var object;
    parseJsonBytes (line, object, maxDepth);

    std::vector<juce::var*> values;
    collectValues (object, values);

    if (values.empty())
        return mutateBytes (std::string (line));

    const auto pick = [&] { return values[std::size_t (random.nextInt (int (values.size())))]; };
    auto& chosen = *pick();
    chosen = mutateValue (chosen, *pick(), random);
    return toJson (object).toStdString();
}

} // namespace corvane::fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                                unsigned seed)
{
    using namespace corvane::fuzz;
    juce::Random random (seed);

    if (random.nextInt (5) == 0)
        return LLVMFuzzerMutate (data, size, maxSize);

    const auto text = asText (data, size);
    const auto lines = split (text, '\n');
    const auto line = lines[std::size_t (random.nextInt (int (lines.size())))];
    // The line is a view into the text, so the distance between their pointers is its offset.
    const auto mutated =
        std::string (text).replace (std::size_t (line.data() - text.data()), line.size(), mutateLine (line, random));

    // Cuts off what exceeds maxSize and returns the length that was written.
    return mutated.copy (reinterpret_cast<char*> (data), maxSize);
}
