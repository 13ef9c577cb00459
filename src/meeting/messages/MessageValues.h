#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/*  The value rules that all data-channel messages share. Each reader writes `out` only on success. */

namespace corvane
{

/** The largest whole number that every JSON reader holds exactly. */
constexpr std::int64_t maxCount = (std::int64_t { 1 } << 53) - 1;

/** A count is a whole JSON number from 0 to maxCount. */
bool readCount (const juce::var& value, std::int64_t& out);

/** A finite JSON number, whole or not. */
bool readNumber (const juce::var& value, double& out);

/** Only the JSON boolean true sets a flag; 1 and "true" do not. */
bool readFlag (const juce::var& value);

/** Exactly 32 characters of the URL-safe base64 alphabet. */
bool isValidParticipantId (const juce::String&);

/** A string that is either empty or a participant id. */
bool readOptionalParticipantId (const juce::var& value, juce::String& out);

} // namespace corvane
