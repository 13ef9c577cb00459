#pragma once

#include "meeting/messages/Partner.h"

#include <map>
#include <ranges>

namespace corvane
{
/** Who is in the meeting. The ids come from the meeting server, never from a participant's own message. */
struct Roster
{
    /** Null when there is no such partner. */
    Partner* find (const juce::String& id) const
    {
        const auto found = byId.find (id);
        return found != byId.end() ? found->second : nullptr;
    }

    /** In the order of their ids. */
    auto partners() const
    {
        return byId | std::views::transform ([] (const auto& entry) -> Partner& { return *entry.second; });
    }

    bool isHostKnown() const { return hostParticipantId.isNotEmpty(); }

    /** Whether this partner is our host, and so may tell us what to play. */
    bool isOurHost (const Partner& partner) const { return ! hosting && partner.id == hostParticipantId; }

    juce::String participantId;
    juce::String hostParticipantId; ///< empty when an older server does not say
    bool hosting = false;
    std::map<juce::String, Partner*> byId {};
};
} // namespace corvane
