/*
 * Decides which properties of a record's fields may be kept. filterFields() hands each name and
 * value to isAllowed(), where the name alone picks the test: a bounded number, a real boolean, or
 * a text of a fixed form or list. What fails is left out without an error or a count. The log
 * filters incoming fields before it formats them and the export filters stored ones again, so a
 * field that is not entered here vanishes from both.
 */
#include "meeting/diagnostics/DiagnosticLog.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

namespace corvane
{
namespace
{

// The bound is inclusive and holds for negative values too. An infinity fails it, and so does a
// 64-bit integer beyond it.
constexpr double maxMagnitude = 1.0e16;

// clang-format off
const std::set<std::string_view> numericNames {
    "peakDb", "clockCorrectionMs", "inputDelayMs", "outputDelayMs", "calibrationMs", "peer", "rate", "networkRate",
    "buffer", "channels", "rttMs", "jitterMs", "lost", "packets", "bytesSent", "bytesReceived", "bitrate",
    "availableBitrate", "concealedSamples", "insertedSamples", "removedSamples", "captureDrops", "playoutDrops",
    "pumpGapMs", "hardwareGapMs", "callbackGapMs", "dspLoad", "gainDb", "targetDb", "gateGain", "gateThreshold",
    "clipping", "frames", "framesSent", "targetBitrate", "silentConcealedSamples", "discarded", "stream", "epoch",
    "osMajor", "captureBlocks", "playoutBlocks", "sinkFrames", "storedFrames", "presentedFrames", "framesReceived",
    "framesEncoded", "framesDecoded", "keyFramesEncoded", "keyFramesDecoded", "hugeFramesSent",
    "retransmittedPackets", "packetSendDelaySeconds", "framesDropped", "fps", "width", "height", "frameAgeMs",
    "freezeCount", "freezeSeconds", "decodeSeconds", "encodeSeconds", "nackCount", "pliCount",
    "jitterBufferDelaySeconds", "jitterBufferEmittedCount", "samples", "concealmentEvents", "fecPackets",
    "encodeMs", "decodeMs", "midiAccepted", "midiRejectedAge", "midiRejectedInvalid", "midiRejectedSequence",
    "midiRejected", "midiAgeMs", "midiBufferedBytes", "clockErrorMs", "clockOffsetMs", "httpStatus",
    "httpElapsedMs", "httpFailures", "httpRequests", "code", "marker", "dropped", "rejected", "build", "underruns",
    "pairChanges", "bufferedBytes", "durationMs", "pluginMissedFrames", "pluginPhase", "pluginReason",
    "pluginExitCode", "pluginFailures", "pluginRestarts", "pluginTimeouts", "pluginLateBlocks", "pluginControlMs",
    "pluginFailureMs"
};

// These must arrive as real booleans: a "muted" given as 1 or as the text "true" is dropped. A
// name belongs in one table only, because isAllowed() asks the numbers first and then never looks
// here.
const std::set<std::string_view> booleanNames {
    "forceRelay", "connected", "host", "muted", "captureRunning", "cameraEnabled", "cameraVisible", "midiExpired",
    "clockReady", "metroPlaying", "metroAudible", "gateEnabled", "lookahead", "pluginEnabled", "pluginIsolated",
    "pluginExitKnown", "bypass", "resampling", "available", "timeStretchAvailable", "background"
};
// clang-format on

const std::map<std::string_view, std::set<std::string_view>> vocabularies {
    { "os", { "windows", "macos", "other" } },
    { "arch", { "x64", "arm64", "other" } },
    { "action", { "create", "join", "poll", "heartbeat", "ice", "signal", "send", "leave", "end" } },
    { "reason", { "left", "ended", "failed", "shutdown", "limit" } },
    { "stage",
      { "preparing", "connecting", "connected", "disconnected", "failed", "closed", "new", "checking", "completed" } },
    { "route", { "direct", "turn", "unknown" } },
    { "transport", { "udp", "tcp", "tls", "unknown" } },
    { "relayTransport", { "udp", "tcp", "tls", "unknown" } },
    { "source", { "voice", "instrument", "midi", "output", "metronome", "camera", "capture" } },
    { "media", { "audio", "video", "data" } },
    { "direction", { "in", "out" } },
    { "driver", { "asio", "wasapi", "coreaudio", "other" } },
    { "component", { "ice", "dtls", "sctp", "peer" } },
    { "gainMode", { "manual", "calibration", "continuous" } },
    { "qualityLimitation", { "none", "cpu", "bandwidth", "other" } },
    { "scalabilityMode", { "L1T1", "L1T2", "L1T3" } },
};

// Void passes because it stands for a figure that could not be measured, and the property then
// stays in the object. A number written as text fails, and so does a boolean.
bool isMeasurement (const juce::var& value)
{
    if (value.isVoid())
        return true;

    // Written so that a NaN fails it too.
    return (value.isInt() || value.isInt64() || value.isDouble()) && std::abs ((double) value) <= maxMagnitude;
}

// Takes exactly three groups of one to five digits. "1.20.3" passes; "1.2", "1..3" and
// "1.2.3-beta" fail, and so does a dotted IPv4 address, which has four groups.
bool isVersion (const juce::String& text)
{
    const auto isGroup = [] (const juce::String& group)
    { return group.isNotEmpty() && group.length() <= 5 && group.containsOnly ("0123456789"); };

    const auto groups = juce::StringArray::fromTokens (text, ".", {});
    return groups.size() == 3 && std::ranges::all_of (groups, isGroup);
}

// Three names take open values, but of a strict form. Any other name needs a vocabulary that holds
// the very same word, so for "os" the text "windows" passes and "Windows" does not. A name without
// a vocabulary is refused, which makes refusal the default for unknown fields.
bool isAllowedText (std::string_view name, const juce::String& text)
{
    if (name == "version")
        return isVersion (text);

    if (name == "correlation")
        return isLowerCaseHex (text, 32);

    if (name == "sourceCommit")
        return isLowerCaseHex (text, 40);

    const auto words = vocabularies.find (name);
    return words != vocabularies.end() && words->second.contains (text.toRawUTF8());
}

// There is no second chance after the name has matched a table: "rttMs" with the text "12" is
// refused as a measurement and not tried as a word.
bool isAllowed (std::string_view name, const juce::var& value)
{
    if (numericNames.contains (name))
        return isMeasurement (value);

    if (booleanNames.contains (name))
        return value.isBool();

    return value.isString() && isAllowedText (name, value.toString());
}

} // namespace

// The result is an object even when `fields` is void or no object at all, so callers can index it
// without a check. Nested objects and arrays cannot pass, since every test wants a plain number,
// boolean or string. Filtering a filtered object changes nothing.
juce::var DiagnosticLog::filterFields (const juce::var& fields)
{
    const juce::DynamicObject::Ptr allowed = new juce::DynamicObject;

    if (auto* object = fields.getDynamicObject())
        for (const auto& [name, value] : object->getProperties())
            if (isAllowed (name.toString().toRawUTF8(), value))
                allowed->setProperty (name, value);

    // The returned var takes its own reference, which keeps the object alive after `allowed` is
    // gone.
    return allowed.get();
}

} // namespace corvane
