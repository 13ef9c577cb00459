/*
 * Turns one WebRTC statistics report into a JSON description, a sum of the audio reception and a
 * single round-trip time. OnStatsDelivered() builds the description first, reads the round-trip
 * time back out of its transports, and passes all three results to the receiver in one call. A
 * figure that the report lacks becomes null in the description, so it stays distinct from a
 * reported zero. Protocols, candidate types and pair states are let through only when they are on
 * a fixed list of words.
 */
#include "meeting/diagnostics/CollectedStats.h"

#include "core/Json.h"
#include "core/SteadyClock.h"

#include <api/stats/rtcstats_objects.h>

#include <algorithm>
#include <set>
#include <string_view>

namespace corvane
{
namespace
{
using Report = webrtc::RTCStatsReport;
using Pair = webrtc::RTCIceCandidatePairStats;
using Inbound = webrtc::RTCInboundRTPStreamStats;
using Outbound = webrtc::RTCOutboundRTPStreamStats;
using Transport = webrtc::RTCTransportStats;
using Text = webrtc::RTCStatsMember<std::string>;

// Limits the listed pairs, not the count: 70 pairs give 64 entries, a candidatePairCount of 70 and
// candidatePairsTruncated set.
constexpr int maxListedPairs = 64;

// Converts by the member's type: text, flags and doubles keep their kind, and the integers of
// every width become 64-bit. An SSRC of 4000000000 therefore stays positive, where a 32-bit int
// would make it -294967296.
template <typename Value>
juce::var valueOf (const webrtc::RTCStatsMember<Value>& member)
{
    // The void result is what readReception() later tests with isVoid() to tell "not reported"
    // from 0.
    if (! member.is_defined())
        return {};

    if constexpr (std::is_same_v<Value, std::string>)
        return juce::String (*member);
    else if constexpr (std::is_same_v<Value, bool> || std::is_same_v<Value, double>)
        return *member;
    else
        return (juce::int64) *member;
}

// The comparison is exact, including case. The definedness test must come first, because an
// undefined member has no value to read.
bool isOneOf (const Text& member, std::initializer_list<std::string_view> words)
{
    return member.is_defined() && std::ranges::find (words, *member) != words.end();
}

// "udp" against the protocol list stays "udp"; an unlisted word and an undefined member both give
// null.
juce::var wordOf (const Text& member, std::initializer_list<std::string_view> words)
{
    return isOneOf (member, words) ? valueOf (member) : juce::var();
}

/** The entry that `id` names, or null. */
template <typename Stats>
const Stats* entryOf (const Report& report, const Text& id)
{
    // Null has two causes: the reference itself is undefined, or the report holds no entry of that
    // type under the id. The entry belongs to the report and must not be used after it.
    return id.is_defined() ? report.GetAs<Stats> (*id) : nullptr;
}

// Audio and video share one set of keys, and whatever a stream does not report stays null. Times
// remain in seconds here, unlike the jitterMs of readReception().
juce::var describe (const Inbound& stream)
{
    return makeJsonObject ({ { "kind", valueOf (stream.kind) },
                             { "ssrc", valueOf (stream.ssrc) },
                             { "packets", valueOf (stream.packets_received) },
                             { "lost", valueOf (stream.packets_lost) },
                             { "bytes", valueOf (stream.bytes_received) },
                             { "discarded", valueOf (stream.packets_discarded) },
                             { "jitterSeconds", valueOf (stream.jitter) },
                             { "jitterBufferDelaySeconds", valueOf (stream.jitter_buffer_delay) },
                             { "jitterBufferEmittedCount", valueOf (stream.jitter_buffer_emitted_count) },
                             { "samples", valueOf (stream.total_samples_received) },
                             { "concealedSamples", valueOf (stream.concealed_samples) },
                             { "silentConcealedSamples", valueOf (stream.silent_concealed_samples) },
                             { "concealmentEvents", valueOf (stream.concealment_events) },
                             { "fecPackets", valueOf (stream.fec_packets_received) },
                             { "framesReceived", valueOf (stream.frames_received) },
                             { "framesDecoded", valueOf (stream.frames_decoded) },
                             { "keyFramesDecoded", valueOf (stream.key_frames_decoded) },
                             { "framesDropped", valueOf (stream.frames_dropped) },
                             { "fps", valueOf (stream.frames_per_second) },
                             { "freezeCount", valueOf (stream.freeze_count) },
                             { "freezeSeconds", valueOf (stream.total_freezes_duration) },
                             { "decodeSeconds", valueOf (stream.total_decode_time) },
                             { "pliCount", valueOf (stream.pli_count) },
                             { "nackCount", valueOf (stream.nack_count) } });
}

// The same name as the inbound version lets describeStreams() choose by stream type. The quality
// limitation is passed on as reported, without a word list.
juce::var describe (const Outbound& stream)
{
    return makeJsonObject ({ { "kind", valueOf (stream.kind) },
                             { "ssrc", valueOf (stream.ssrc) },
                             { "packets", valueOf (stream.packets_sent) },
                             { "bytes", valueOf (stream.bytes_sent) },
                             { "framesEncoded", valueOf (stream.frames_encoded) },
                             { "framesSent", valueOf (stream.frames_sent) },
                             { "keyFramesEncoded", valueOf (stream.key_frames_encoded) },
                             { "hugeFramesSent", valueOf (stream.huge_frames_sent) },
                             { "retransmittedPackets", valueOf (stream.retransmitted_packets_sent) },
                             { "packetSendDelaySeconds", valueOf (stream.total_packet_send_delay) },
                             { "scalabilityMode", {} }, // this libwebrtc does not report it
                             { "fps", valueOf (stream.frames_per_second) },
                             { "targetBitrate", valueOf (stream.target_bitrate) },
                             { "encodeSeconds", valueOf (stream.total_encode_time) },
                             { "qualityLimitation", valueOf (stream.quality_limitation_reason) } });
}

// Joins a transport with its selected pair. transportBytesSent comes from the transport and
// bytesSent from the pair, so the two can differ. OnStatsDelivered() looks up "rttSeconds" by
// name; if the key were renamed here alone, the round-trip time would silently become 0.
juce::var describe (const Transport& transport, const Pair& pair)
{
    return makeJsonObject ({ { "rttSeconds", valueOf (pair.current_round_trip_time) },
                             { "availableOutgoingBitrate", valueOf (pair.available_outgoing_bitrate) },
                             { "selectedPairChanges", valueOf (transport.selected_candidate_pair_changes) },
                             { "transportBytesSent", valueOf (transport.bytes_sent) },
                             { "transportBytesReceived", valueOf (transport.bytes_received) },
                             { "pairSendDiscardedPackets", valueOf (pair.packets_discarded_on_send) },
                             { "pairSendDiscardedBytes", valueOf (pair.bytes_discarded_on_send) },
                             { "bytesSent", valueOf (pair.bytes_sent) },
                             { "bytesReceived", valueOf (pair.bytes_received) } });
}

/** One end of a candidate pair; all null when the report lacks the candidate. */
struct PairEnd
{
    // Takes the common base of local and remote candidates, so one constructor serves both ends.
    explicit PairEnd (const webrtc::RTCIceCandidateStats* candidate)
    {
        if (candidate == nullptr)
            return;

        protocol = wordOf (candidate->protocol, { "udp", "tcp", "tls" });
        relayProtocol = wordOf (candidate->relay_protocol, { "udp", "tcp", "tls" });
        type = wordOf (candidate->candidate_type, { "host", "srflx", "prflx", "relay" });
    }

    juce::var protocol, relayProtocol, type;
};

// `selected` arrives as a var, not a bool, because it has three states: true, false and null for
// unknown.
juce::var describe (const Pair& pair, const juce::var& selected, const Report& report)
{
    const PairEnd local (entryOf<webrtc::RTCLocalIceCandidateStats> (report, pair.local_candidate_id));
    const PairEnd remote (entryOf<webrtc::RTCRemoteIceCandidateStats> (report, pair.remote_candidate_id));
    const auto state = wordOf (pair.state, { "frozen", "waiting", "in-progress", "failed", "succeeded" });

    return makeJsonObject ({ { "selected", selected },
                             { "state", state },
                             { "nominated", valueOf (pair.nominated) },
                             { "writable", valueOf (pair.writable) },
                             { "requestsSent", valueOf (pair.requests_sent) },
                             { "responsesReceived", valueOf (pair.responses_received) },
                             { "requestsReceived", valueOf (pair.requests_received) },
                             { "responsesSent", valueOf (pair.responses_sent) },
                             { "localProtocol", local.protocol },
                             { "localRelayProtocol", local.relayProtocol },
                             { "localType", local.type },
                             { "remoteProtocol", remote.protocol },
                             { "remoteRelayProtocol", remote.relayProtocol },
                             { "remoteType", remote.type },
                             { "packetsSent", valueOf (pair.packets_sent) },
                             { "packetsReceived", valueOf (pair.packets_received) },
                             { "bytesSent", valueOf (pair.bytes_sent) },
                             { "bytesReceived", valueOf (pair.bytes_received) },
                             { "rttSeconds", valueOf (pair.current_round_trip_time) } });
}

// A stream whose kind is undefined or neither audio nor video is left out, so the kind in a
// description is one of these two words.
template <typename Stream>
juce::Array<juce::var> describeStreams (const Report& report)
{
    juce::Array<juce::var> streams;

    for (const auto* stream : report.GetStatsOfType<Stream>())
        if (isOneOf (stream->kind, { "audio", "video" }))
            streams.add (describe (*stream));

    return streams;
}

// Sums the inbound audio streams and notes separately whether the sums are complete. One stream
// without a basic figure makes the whole reception unavailable, since a partial sum would look
// like a drop in the counters.
MeetingSession::AudioReception readReception (const Report& report)
{
    MeetingSession::AudioReception reception;
    // The two "all" flags start true and would stay so with no audio stream; anyAudio keeps that
    // case from counting as available.
    bool anyAudio = false, allComplete = true, allWithStretch = true;

    for (const auto* stream : report.GetStatsOfType<Inbound>())
    {
        if (! isOneOf (stream->kind, { "audio" }))
            continue;

        anyAudio = true;

        // These four figures are required together, and a stream lacking one adds nothing to the
        // sums. With two streams, one of them without jitter, the sums hold the other's figures
        // but `available` ends false.
        if (! (stream->packets_received.is_defined() && stream->packets_lost.is_defined() && stream->jitter.is_defined()
               && stream->concealed_samples.is_defined()))
        {
            allComplete = false;
            continue;
        }

        // Missing stretch figures do not disqualify the stream. The void values add 0 below, and
        // only timeStretchAvailable turns false.
        const auto inserted = valueOf (stream->inserted_samples_for_deceleration);
        const auto removed = valueOf (stream->removed_samples_for_acceleration);
        allWithStretch = allWithStretch && ! inserted.isVoid() && ! removed.isVoid();

        reception.packetsReceived += *stream->packets_received;
        reception.packetsLost += *stream->packets_lost;
        reception.concealedSamples += (std::int64_t) *stream->concealed_samples;
        reception.insertedSamples += (juce::int64) inserted;
        reception.removedSamples += (juce::int64) removed;
        // Jitter is the worst stream's, not a sum: 0.012 s and 0.030 s give 30 ms.
        reception.jitterMs = std::max (reception.jitterMs, *stream->jitter * 1000.0);
    }

    reception.available = anyAudio && allComplete;
    // Stretch figures count only along with the basic ones, so this flag is never true while
    // `available` is false.
    reception.timeStretchAvailable = reception.available && allWithStretch;
    // The local steady clock at the time of reading, not the report's own timestamp.
    reception.sampledAtUs = steadyNowUs();
    return reception;
}
} // namespace

juce::var statsDetails (const Report& report)
{
    juce::Array<juce::var> transports, pairs;
    // Filled completely before the pairs are described, because each pair's "selected" depends on
    // every transport.
    std::set<std::string> selectedIds;

    for (const auto* transport : report.GetStatsOfType<Transport>())
    {
        // The id is kept even when the report has no such pair; in that case the transport is not
        // listed below.
        if (transport->selected_candidate_pair_id.is_defined())
            selectedIds.insert (*transport->selected_candidate_pair_id);

        if (const auto* pair = entryOf<Pair> (report, transport->selected_candidate_pair_id))
            transports.add (describe (*transport, *pair));
    }

    const auto allPairs = report.GetStatsOfType<Pair>();

    // If no transport names a selected pair, "selected" is null for all, meaning unknown. If one
    // names the first of two pairs, they get true and false.
    for (const auto* pair : allPairs)
        if (pairs.size() < maxListedPairs)
            pairs.add (describe (
                *pair, selectedIds.empty() ? juce::var() : juce::var (selectedIds.contains (pair->id())), report));

    return makeJsonObject ({ { "sampledAtUs", juce::int64 { steadyNowUs() } },
                             { "inbound", describeStreams<Inbound> (report) },
                             { "outbound", describeStreams<Outbound> (report) },
                             { "transports", transports },
                             { "candidatePairs", pairs },
                             { "candidatePairCount", (int) allPairs.size() },
                             { "candidatePairsTruncated", (int) allPairs.size() > maxListedPairs } });
}

// The report is only read during this call; the results handed on are values of their own.
void CollectedStats::OnStatsDelivered (const rtc::scoped_refptr<const Report>& report)
{
    const auto details = statsDetails (*report);
    double rttMs = 0.0;

    // The array exists even without transports, so the dereference holds. The largest value wins:
    // 0.045 s and 0.120 s give 120 ms. A null counts as 0, and a result of 0 means not measured.
    for (const auto& transport : *details["transports"].getArray())
        rttMs = std::max (rttMs, (double) transport["rttSeconds"] * 1000.0);

    receiver (rttMs, readReception (*report), details);
}
} // namespace corvane
