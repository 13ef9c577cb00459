/*
 * Moves gate and automatic gain settings between a `juce::PropertySet` and the engine's controls,
 * one `GainStage` at a time. A key is the stage's prefix followed by a field name, and the gate
 * tables below serve both directions, so loading and saving use the same names. Loading builds a
 * complete, repaired `GateSettings` before storing it into the gate, while the two automatic gain
 * fields are written one by one. Saving reads back what the controls hold at that moment.
 */
#include "ui/processing/ProcessingSettings.h"

#include "audio/AudioEngine.h"
#include "ui/StoredNumber.h"

#include <algorithm>

namespace corvane
{
namespace
{
// A switch added to `GateSettings` is loaded and saved once it has a row here. Renaming a key
// makes settings already stored under the old name fall back to the default.
constexpr std::pair<const char*, bool GateSettings::*> gateSwitches[] { { "enabled", &GateSettings::enabled },
                                                                        { "lookahead", &GateSettings::lookahead },
                                                                        { "adaptive", &GateSettings::adaptive } };

constexpr std::pair<const char*, float GateSettings::*> gateNumbers[] { { "threshold", &GateSettings::threshold },
                                                                        { "attack", &GateSettings::attack },
                                                                        { "hold", &GateSettings::hold },
                                                                        { "release", &GateSettings::release },
                                                                        { "bufferMs", &GateSettings::bufferMs } };

GateSettings readGate (const juce::PropertySet& settings, const juce::String& prefix)
{
    // The struct's own defaults double as the fallback for missing keys, since each member is
    // passed as its own default below.
    GateSettings gate;

    for (const auto& [name, member] : gateSwitches)
        gate.*member = settings.getBoolValue (prefix + name, gate.*member);

    for (const auto& [name, member] : gateNumbers)
        gate.*member = storedNumber (settings, prefix + name, gate.*member);

    // Repair comes last, when all the fields are in place.
    return gate.sanitised();
}

void readAutoGain (const juce::PropertySet& settings, const juce::String& prefix, AutoGainSettings& autoGain)
{
    // The cast can yield a value that is no enumerator, so the next line lets through the two
    // automatic modes and turns everything else into manual.
    const auto mode = AutoGainMode (storedNumber (settings, prefix + "mode", 0));
    autoGain.mode = mode == AutoGainMode::calibration || mode == AutoGainMode::continuous ? mode : AutoGainMode::manual;
    autoGain.targetDb = std::clamp (storedNumber (settings, prefix + "targetDb", AutoGainSettings::defaultTargetDb),
                                    AutoGainSettings::minTargetDb, AutoGainSettings::maxTargetDb);
}
} // namespace

void loadProcessingSettings (AudioEngine& engine, const juce::PropertySet& settings)
{
    for (std::size_t stage = 0; stage < GainStage::count; ++stage)
    {
        // The null check also guards `gatePrefixes.at`, which has entries for two stages only and
        // would throw for the others.
        if (auto* gate = gateOf (engine.controls, stage))
            gate->store (readGate (settings, gatePrefixes.at (stage)));

        readAutoGain (settings, autoGainPrefixes[stage], engine.controls.autoGain[stage]);
    }
}

GateControls* gateOf (AudioControls& controls, std::size_t stage) noexcept
{
    if (stage == GainStage::voice)
        return &controls.voiceGate;

    return stage == GainStage::instrument ? &controls.instrumentGate : nullptr;
}

void saveGate (juce::PropertySet& settings, AudioControls& controls, std::size_t stage)
{
    const juce::String prefix (gatePrefixes.at (stage));
    // The pointer is used unchecked, hence the precondition that the stage has a gate.
    const auto gate = gateOf (controls, stage)->load().sanitised();

    for (const auto& [name, member] : gateSwitches)
        settings.setValue (prefix + name, gate.*member);

    for (const auto& [name, member] : gateNumbers)
        settings.setValue (prefix + name, (double) (gate.*member));
}

void saveAutoGain (juce::PropertySet& settings, const AudioControls& controls, std::size_t stage)
{
    const juce::String prefix (autoGainPrefixes[stage]);
    settings.setValue (prefix + "mode", (int) controls.autoGain[stage].mode.load());
    settings.setValue (prefix + "targetDb", (double) controls.autoGain[stage].targetDb.load());
}
} // namespace corvane
