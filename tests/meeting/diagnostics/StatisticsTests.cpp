/*
 * Fills a WebRTC stats report by hand, passes it through CollectedStats and PeerMetrics, and
 * compares the resulting records with expected JSON text. The callback given to CollectedStats
 * leaves its results in the fixture, where the record-making step picks them up. Report and
 * metrics live as long as the test, so a second delivery sees the earlier stats objects as edited
 * since and is judged against the first.
 */
#include "../messages/SimulatedMeeting.h"
#include "meeting/diagnostics/CollectedStats.h"
#include "meeting/diagnostics/PeerMetrics.h"

#include <api/make_ref_counted.h>
#include <api/stats/rtcstats_objects.h>
#include <gtest/gtest.h>

namespace corvane::test
{
namespace
{
struct Statistics : testing::Test
{
    // An id may be used once per test: TryAddStats returns null for one that the report already
    // holds, and the result is dereferenced here.
    template <typename Stats>
    Stats& add (const std::string& id)
    {
        return *report->TryAddStats (std::make_unique<Stats> (id, 0));
    }

    webrtc::RTCInboundRTPStreamStats& addAudio (std::uint32_t ssrc, double jitterSeconds)
    {
        auto& stream = add<webrtc::RTCInboundRTPStreamStats> ("in" + std::to_string (ssrc));
        stream.kind = "audio";
        stream.ssrc = ssrc;
        stream.packets_received = 100;
        stream.packets_lost = 2;
        stream.bytes_received = 5000;
        stream.jitter = jitterSeconds;
        stream.concealed_samples = 480;
        return stream;
    }

    /** Delivers the report and returns its metrics records as the log would keep them. */
    juce::StringArray deliver()
    {
        // Has to run before the records are made, since they read the reception and details
        // assigned here; the round trip goes into the link's facts instead.
        const auto keep = [this] (double rttMs, MeetingSession::AudioReception audio, juce::var object)
        { std::tie (link.facts.rttMs, reception, details) = std::tie (rttMs, audio, object); };
        rtc::make_ref_counted<CollectedStats> (keep)->OnStatsDelivered (report);

        juce::StringArray records;

        for (const auto& fields : metrics.makeRecords (3, link.partner, reception, details, {}, meeting.timeUs))
            records.add (toJson (DiagnosticLog::filterFields (fields)));

        return records;
    }

    // Declaration order matters: host and link are initialised from the meeting.
    SimulatedMeeting meeting;
    SimulatedMeeting::Member& host = meeting.join ("h");
    SimulatedMeeting::Link& link = host.link (meeting.join ("g"));
    const rtc::scoped_refptr<webrtc::RTCStatsReport> report = webrtc::RTCStatsReport::Create();
    PeerMetrics metrics;
    MeetingSession::AudioReception reception;
    juce::var details;
};

TEST_F (Statistics, SayNullForWhatWasNotMeasured)
{
    add<webrtc::RTCInboundRTPStreamStats> ("in").kind = "audio";
    add<webrtc::RTCIceCandidatePairStats> ("pair");
    add<webrtc::RTCTransportStats> ("transport");

    const auto summary = deliver()[0];
    EXPECT_TRUE (summary.startsWith (R"({"rttMs":null,"available":false,"jitterMs":null,)")) << summary;
    EXPECT_TRUE (summary.contains (R"("midiExpired":true,"midiAgeMs":null)")) << summary;
    // The transport names no selected pair, so whether this one is in use is unknown: void, not
    // false.
    EXPECT_TRUE (details["candidatePairs"][0]["selected"].isVoid());

    // A channel that is still opening has a backlog to report; only one that does not exist has none.
    link.open = false;
    EXPECT_TRUE (deliver()[0].contains (R"("bufferedBytes":0,"midiBufferedBytes":0,)"));
    link.backlog.reset();
    EXPECT_TRUE (deliver()[0].contains (R"("bufferedBytes":null,"midiBufferedBytes":0,)"));
}

TEST_F (Statistics, SumTheAudioStreamsAndNoticeOneThatRestarts)
{
    auto& first = addAudio (1, 0.004);
    first.inserted_samples_for_deceleration = 10;
    first.removed_samples_for_acceleration = 20;
    // A video stream must stay out of the sums; its jitter would otherwise show as 500 ms.
    addAudio (3, 0.5).kind = "video";
    deliver();
    EXPECT_TRUE (reception.timeStretchAvailable);

    // This stream lacks the time-stretch counters, which makes the total unavailable although the
    // first stream has them.
    addAudio (2, 0.002);
    // A byte count that falls from 5000 to 10 means a restart, so the stream's record then carries
    // epoch 1.
    first.bytes_received = 10;
    const auto records = deliver();

    EXPECT_TRUE (reception.available && ! reception.timeStretchAvailable);
    // Counters add up over both audio streams, 480 + 480 = 960, but jitter is the larger of 4 and
    // 2 ms.
    EXPECT_EQ (
        std::tuple (reception.packetsReceived, reception.packetsLost, reception.concealedSamples, reception.jitterMs),
        std::tuple (200, 4, 960, 4.0));
    EXPECT_TRUE (records[2].endsWith (R"("jitterMs":4.0,"bytesReceived":10,"stream":1,"epoch":1,"peer":3})"))
        << records[2];
    EXPECT_TRUE (records[3].endsWith (R"("stream":3,"epoch":0,"peer":3})")) << records[3];
}

TEST_F (Statistics, FollowTheSelectedPairAmongManyWithoutItsAddress)
{
    auto& candidate = add<webrtc::RTCLocalIceCandidateStats> ("local");
    candidate.address = candidate.ip = "203.0.113.9";
    candidate.protocol = "udp";
    candidate.relay_protocol = "tls";
    candidate.candidate_type = "relay";

    // Seventy pairs exceed the 64 kept in the details. The selected pair25 has 0.025 s, hence 25.0
    // ms, and 25 bytes sent.
    for (int i = 10; i < 80; ++i)
    {
        auto& pair = add<webrtc::RTCIceCandidatePairStats> ("pair" + std::to_string (i));
        pair.local_candidate_id = "local";
        pair.current_round_trip_time = i / 1000.0;
        pair.bytes_sent = i;
    }

    add<webrtc::RTCTransportStats> ("transport").selected_candidate_pair_id = "pair25";
    const auto records = deliver();

    EXPECT_EQ (link.facts.rttMs, 25.0);
    EXPECT_EQ (records.size(), 4);
    EXPECT_EQ (
        records[3],
        R"({"route":"turn","transport":"udp","relayTransport":"tls","bytesSent":25,"bytesReceived":null,"peer":3})");
    EXPECT_EQ (details["candidatePairs"].size(), 64);
    EXPECT_TRUE (toJson (details).endsWith (R"("candidatePairCount":70,"candidatePairsTruncated":true})"));
    EXPECT_FALSE (toJson (details).contains ("203.0.113"));
}
} // namespace
} // namespace corvane::test
