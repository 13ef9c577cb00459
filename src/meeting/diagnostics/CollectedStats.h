#pragma once

#include "meeting/MeetingSession.h"

#include <api/stats/rtc_stats_collector_callback.h>

#include <functional>

namespace corvane
{
/** The streams, transports and candidate pairs of a report as one JSON object, with null for whatever the report
    lacks. It holds figures and fixed words only, never an address. */
juce::var statsDetails (const webrtc::RTCStatsReport&);

/** Boils one statistics report of a peer connection down to what we keep. Delivered on the signalling thread. */
class CollectedStats : public webrtc::RTCStatsCollectorCallback
{
public:
    /** `rttMs` is that of the selected candidate pair; 0 while there is none. */
    using Receiver = std::function<void (double rttMs, MeetingSession::AudioReception, juce::var details)>;

    explicit CollectedStats (Receiver receiverToCall) : receiver (std::move (receiverToCall)) {}

    void OnStatsDelivered (const rtc::scoped_refptr<const webrtc::RTCStatsReport>&) override;

private:
    Receiver receiver;
};
} // namespace corvane
