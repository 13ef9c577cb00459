#pragma once

#include "meeting/MeetingSession.h"
#include "meeting/messages/Partner.h"

#include <map>
#include <vector>

namespace corvane
{
/** Turns one peer's statistics into the fields of "metrics" records.
    A stream goes by a small number of its own, as its SSRC could tie the log to a packet capture. */
class PeerMetrics
{
public:
    /** In order: a summary, each transport, the received video, each stream, and the selected route.
        `details` is what statsDetails() made. */
    std::vector<juce::var> makeRecords (int peerNumber, const Partner&, const MeetingSession::AudioReception&,
                                        const juce::var& details, const VideoDeliveryCounters&, std::int64_t nowUs);

private:
    struct StreamEpoch
    {
        int stream = 0;
        int epoch = 0; ///< grows when the counters start again, so that nobody subtracts across the break
        juce::int64 lastBytes = 0;
    };

    juce::var streamRecord (const juce::var& stream, bool inbound);

    std::map<juce::String, StreamEpoch> streams;
    int streamCounter = 0;
};
} // namespace corvane
