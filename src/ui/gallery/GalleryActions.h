#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace corvane
{
/** What the user can ask for in a gallery. Each may be empty. */
struct GalleryActions
{
    /** Turn the own camera on or off, or cancel its start. */
    std::function<void()> onCamera {};
    /** Silence a participant, or hear them again, for this user only. */
    std::function<void (const juce::String& participantId, bool muted)> onMute {};
    /** Show this participant's MIDI keys. */
    std::function<void (const juce::String& participantId)> onShowKeys {};
    /** Move the participants out of this gallery. Without it the gallery has no such button. */
    std::function<void()> onDetach {};
};
} // namespace corvane
