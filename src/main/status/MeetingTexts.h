#pragma once

#include "meeting/MeetingSession.h"

/*  What the main window says about a meeting. */

namespace corvane
{

/** Null when nobody has that id. */
const MeetingSession::Participant* findParticipant (const MeetingSession::Snapshot&, const juce::String& id);

juce::String connectionText (const MeetingSession::Snapshot&);
juce::String connectionTooltip (const MeetingSession::Snapshot&);
juce::String metronomeStatusText (const MeetingSession::Snapshot&);

/** The connection report's lines on signalling and routes, and those on how the audio arrives. */
juce::String describeConnection (const MeetingSession::Snapshot&, bool relayOnly);
juce::String describeReception (const MeetingSession::Snapshot&);

} // namespace corvane
