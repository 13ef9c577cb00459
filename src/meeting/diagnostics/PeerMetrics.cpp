/*
 * Builds the flat records that describe one peer at one moment. makeRecords takes live link and
 * note counters, the audio reception, the video counters and the nested `details`, passes each
 * part to a small helper, then stamps the peer number on every result. The helpers in the unnamed
 * namespace keep no state. streamRecord does: it remembers each stream between calls, so one
 * PeerMetrics object must stay with one peer for as long as stream numbers and epochs are to mean
 * the same thing.
 */
#include "meeting/diagnostics/PeerMetrics.h"

#include "core/Json.h"

namespace corvane
{
namespace
{
/** Null stands for "not measured", which a 0 would hide. */
juce::var onlyIf (bool known, juce::var value)
{
    return known ? value : juce::var();
}

// A time of 0 means that the event has not happened yet, and gives null rather than a huge age.
// Otherwise microseconds become milliseconds: 5,000,000 seen at 5,250,000 gives 250.0.
juce::var ageMs (std::int64_t thenUs, std::int64_t nowUs)
{
    return onlyIf (thenUs != 0, (double) (nowUs - thenUs) / 1000.0);
}

juce::var summaryRecord (const Partner& partner, const MeetingSession::AudioReception& reception, std::int64_t nowUs)
{
    const auto& link = partner.link;
    const auto& notes = partner.notes;
    const auto rttMs = link.state().rttMs;
    // The backlog is optional. The record shows null when it is unknown, so an empty queue (0) can
    // be told from an unread one.
    const auto controlBacklog = link.bufferedBytes (Channel::control);

    // "midiRejected" is the sum of the three reasons listed after it: 2 late, 1 invalid and 3
    // stale give 6. A new reason must be added in both places.
    return makeJsonObject (
        { { "rttMs", onlyIf (rttMs > 0.0, rttMs) },
          { "available", reception.available },
          { "jitterMs", onlyIf (reception.available, reception.jitterMs) },
          { "concealedSamples", (juce::int64) reception.concealedSamples },
          { "timeStretchAvailable", reception.timeStretchAvailable },
          { "insertedSamples", onlyIf (reception.timeStretchAvailable, (juce::int64) reception.insertedSamples) },
          { "removedSamples", onlyIf (reception.timeStretchAvailable, (juce::int64) reception.removedSamples) },
          { "midiAccepted", (juce::int64) notes.notesAccepted },
          { "midiRejected", (juce::int64) (notes.notesRejectedLate + notes.notesInvalid + notes.notesStale) },
          { "midiRejectedAge", (juce::int64) notes.notesRejectedLate },
          { "midiRejectedInvalid", (juce::int64) notes.notesInvalid },
          { "midiRejectedSequence", (juce::int64) notes.notesStale },
          { "midiExpired", notes.isExpired (nowUs) },
          { "midiAgeMs", ageMs (notes.lastNotesArrivalUs, nowUs) },
          { "bufferedBytes", onlyIf (controlBacklog.has_value(), (juce::int64) controlBacklog.value_or (0)) },
          { "midiBufferedBytes", (juce::int64) link.bufferedBytes (Channel::live).value_or (0) } });
}

juce::var transportRecord (const juce::var& transport)
{
    return makeJsonObject ({ { "availableBitrate", transport["availableOutgoingBitrate"] },
                             { "pairChanges", transport["selectedPairChanges"] },
                             { "bytesSent", transport["transportBytesSent"] },
                             { "bytesReceived", transport["transportBytesReceived"] } });
}

juce::var videoRecord (bool cameraOn, const VideoDeliveryCounters& counters, std::int64_t nowUs)
{
    return makeJsonObject ({ { "media", "video" },
                             { "direction", "in" },
                             { "cameraEnabled", cameraOn },
                             { "sinkFrames", (juce::int64) counters.frames },
                             { "storedFrames", (juce::int64) counters.storedFrames },
                             { "presentedFrames", (juce::int64) counters.presentedFrames },
                             { "frameAgeMs", ageMs (counters.lastFrameUs, nowUs) } });
}

juce::var routeRecord (const juce::var& pair)
{
    // One relayed end is enough to make the whole route count as "turn".
    const bool relayed = pair["localType"].toString() == "relay" || pair["remoteType"].toString() == "relay";

    return makeJsonObject ({ { "route", relayed ? "turn" : "direct" },
                             { "transport", pair["localProtocol"] },
                             { "relayTransport", pair["localRelayProtocol"] },
                             { "bytesSent", pair["bytesSent"] },
                             { "bytesReceived", pair["bytesReceived"] } });
}
} // namespace

// `details` must hold the arrays "transports", "inbound", "outbound" and "candidatePairs", empty
// if need be, because each is dereferenced without a test.
std::vector<juce::var> PeerMetrics::makeRecords (int peerNumber, const Partner& partner,
                                                 const MeetingSession::AudioReception& reception,
                                                 const juce::var& details, const VideoDeliveryCounters& videoCounters,
                                                 std::int64_t nowUs)
{
    std::vector<juce::var> records { summaryRecord (partner, reception, nowUs) };

    for (const auto& transport : *details["transports"].getArray())
        records.push_back (transportRecord (transport));

    records.push_back (videoRecord (partner.link.state().cameraOn, videoCounters, nowUs));

    for (const bool inbound : { true, false })
        for (const auto& stream : *details[inbound ? "inbound" : "outbound"].getArray())
            records.push_back (streamRecord (stream, inbound));

    for (const auto& pair : *details["candidatePairs"].getArray())
        if (pair["selected"])
            records.push_back (routeRecord (pair));

    // Done last, in one place, so that no helper needs to know the number. It relies on every
    // helper returning an object.
    for (auto& record : records)
        record.getDynamicObject()->setProperty ("peer", peerNumber);

    return records;
}

juce::var PeerMetrics::streamRecord (const juce::var& stream, bool inbound)
{
    // The direction is part of the key, so the same SSRC sent and received makes two streams. A
    // new key creates an entry with stream 0.
    auto& known = streams[(inbound ? "inbound:" : "outbound:") + stream["ssrc"].toString()];
    const juce::int64 bytes = stream["bytes"];

    // Numbers begin at 1, which leaves 0 to mark an entry that has no number yet.
    if (known.stream == 0)
        known.stream = ++streamCounter;

    // Stores the new count and compares it with the old one in one step. Counts of 5000 and then
    // 1200 raise the epoch; an unchanged count does not.
    if (bytes < std::exchange (known.lastBytes, bytes))
        ++known.epoch;

    const auto& jitterSeconds = stream["jitterSeconds"];
    // The properties are added to a copy, as a juce::var shares its object and the caller's
    // `details` would change too.
    const auto record = stream.getDynamicObject()->clone();
    record->setProperty ("media", stream["kind"]);
    record->setProperty ("direction", inbound ? "in" : "out");
    // Seconds become milliseconds, 0.012 giving 12.0. A missing value stays null.
    record->setProperty ("jitterMs", onlyIf (! jitterSeconds.isVoid(), (double) jitterSeconds * 1000.0));
    record->setProperty (inbound ? "bytesReceived" : "bytesSent", stream["bytes"]);
    record->setProperty ("stream", known.stream);
    record->setProperty ("epoch", known.epoch);
    return record.get();
}
} // namespace corvane
