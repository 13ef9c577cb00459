// Our own definitions of the three classes in libwebrtc's nack_requester.h. The linker takes them in place of the
// library's only if it meets this object file first, so it is linked into each program directly.
//
// The difference that matters: a missing video packet is given 80 ms to turn up, reordered or rebuilt by FEC, before
// it is asked for, so that retransmissions do not compete with the music for a narrow link.

#include <modules/video_coding/nack_requester.h>
#include <rtc_base/logging.h>

namespace webrtc
{
namespace
{
constexpr auto firstRequestDelay = TimeDelta::Millis (80);
constexpr auto initialRoundTrip = TimeDelta::Millis (100);
constexpr int maxPacketAge = 10000; // in sequence numbers
constexpr size_t maxMissingPackets = 1000;
constexpr int maxRequestsPerPacket = 100;

// Erases the entries before the given number and keeps that number itself. The lists are sorted
// oldest first in wrapping order, and the cast wraps as they do: after packet 100, 100 - 10000 =
// -9900 becomes 55636, which is 10000 numbers earlier.
void eraseOlderThan (auto& packets, int sequenceNumber)
{
    packets.erase (packets.begin(), packets.lower_bound ((uint16_t) sequenceNumber));
}
} // namespace

NackPeriodicProcessor::NackPeriodicProcessor (TimeDelta updateInterval) : update_interval_ (updateInterval) {}

NackPeriodicProcessor::~NackPeriodicProcessor() = default;

void NackPeriodicProcessor::RegisterNackModule (NackRequesterBase* requester)
{
    RTC_DCHECK_RUN_ON (&sequence_);
    modules_.push_back (requester);

    // One repeating task serves all requesters, so only the registration that makes the list
    // non-empty starts it.
    if (modules_.size() > 1)
        return;

    repeating_task_ = RepeatingTaskHandle::DelayedStart (TaskQueueBase::Current(), update_interval_,
                                                         [this]
                                                         {
                                                             RTC_DCHECK_RUN_ON (&sequence_);
                                                             ProcessNackModules();
                                                             return update_interval_;
                                                         });
}

void NackPeriodicProcessor::UnregisterNackModule (NackRequesterBase* requester)
{
    RTC_DCHECK_RUN_ON (&sequence_);
    std::erase (modules_, requester);

    // Once stopped, the task is started again by the next registration, which finds the list
    // empty.
    if (modules_.empty())
        repeating_task_.Stop();
}

void NackPeriodicProcessor::ProcessNackModules()
{
    // The loop walks the list itself, so ProcessNacks() must not lead to a requester being
    // registered or unregistered.
    for (auto* requester : modules_)
        requester->ProcessNacks();
}

// Ties the registration to an object's lifetime. The processor must outlive it, because the
// destructor still calls it, and both ends must run on the processor's sequence.
ScopedNackPeriodicProcessorRegistration::ScopedNackPeriodicProcessorRegistration (NackRequesterBase* requester,
                                                                                  NackPeriodicProcessor* processor)
    : module_ (requester), processor_ (processor)
{
    processor_->RegisterNackModule (module_);
}

ScopedNackPeriodicProcessorRegistration::~ScopedNackPeriodicProcessorRegistration()
{
    processor_->UnregisterNackModule (module_);
}

// The time of the loss also stands in as the time of the last request, so that the first delay is
// counted from it. Zero retries marks a packet that has not been asked for yet.
NackRequester::NackInfo::NackInfo (uint16_t sequenceNumber, uint16_t sendAtSequenceNumber, Timestamp missedAt)
    : seq_num (sequenceNumber),
      send_at_seq_num (sendAtSequenceNumber),
      created_at_time (missedAt),
      sent_at_time (missedAt),
      retries (0)
{
}

// The header fixes the members; the key-frame list and the reordering histogram are not used.
NackRequester::NackRequester (TaskQueueBase* currentQueue, NackPeriodicProcessor* processor, Clock* clock,
                              NackSender* nackSender, KeyFrameRequestSender* keyFrameRequestSender,
                              const FieldTrialsView&)
    : worker_thread_ (currentQueue),
      clock_ (clock),
      nack_sender_ (nackSender),
      keyframe_request_sender_ (keyFrameRequestSender),
      reordering_histogram_ (1, 1),
      initialized_ (false),
      rtt_ (initialRoundTrip),
      newest_seq_num_ (0),
      send_nack_delay_ (firstRequestDelay),
      processor_registration_ (this, processor)
{
}

NackRequester::~NackRequester() = default;

// The periodic pass sends repeats, and also first requests when no newer packet arrives to trigger
// them.
void NackRequester::ProcessNacks()
{
    RTC_DCHECK_RUN_ON (worker_thread_);

    if (const auto batch = GetNackBatch (kTimeOnly); ! batch.empty())
        nack_sender_->SendNack (batch, /* buffering_allowed */ false);
}

int NackRequester::OnReceivedPacket (uint16_t sequenceNumber, bool isKeyFrame)
{
    return OnReceivedPacket (sequenceNumber, isKeyFrame, false);
}

int NackRequester::OnReceivedPacket (uint16_t sequenceNumber, bool /* isKeyFrame */, bool isRecovered)
{
    RTC_DCHECK_RUN_ON (worker_thread_);

    // The first packet becomes the newest one, is therefore not ahead of itself, and leaves
    // through the branch below without anything being counted as missing before it.
    if (! std::exchange (initialized_, true))
        newest_seq_num_ = sequenceNumber;

    // A reordered, repeated or retransmitted packet. Taking it off the list ends the requests for
    // it, and the result tells how many were made: 2 if it was asked for twice, 0 if it was not
    // listed.
    if (! AheadOf (sequenceNumber, newest_seq_num_))
    {
        const auto late = nack_list_.extract (sequenceNumber);
        return late ? late.mapped().retries : 0;
    }

    // A packet rebuilt ahead of the newest one is remembered, but does not move the newest number.
    // With 10 as the newest, 12 recovered and then 14 received, 11 and 13 are listed as missing
    // and 12 is not.
    if (isRecovered)
    {
        recovered_list_.insert (sequenceNumber);
        eraseOlderThan (recovered_list_, sequenceNumber - maxPacketAge);
        return 0;
    }

    // The range excludes its end, so a packet that directly follows the newest adds nothing. This
    // must come before the newest number moves on, or the gap would be lost; the cast turns 65535
    // + 1 into 0.
    AddPacketsToNack ((uint16_t) (newest_seq_num_ + 1), sequenceNumber);
    newest_seq_num_ = sequenceNumber;

    // Arriving packets also send the first requests that have become due, without waiting for the
    // periodic pass.
    if (const auto batch = GetNackBatch (kSeqNumOnly); ! batch.empty())
        nack_sender_->SendNack (batch, /* buffering_allowed */ true);

    return 0;
}

void NackRequester::ClearUpTo (uint16_t sequenceNumber)
{
    RTC_DCHECK_RUN_ON (worker_thread_);
    eraseOlderThan (nack_list_, sequenceNumber);
    eraseOlderThan (recovered_list_, sequenceNumber);
}

void NackRequester::UpdateRtt (int64_t roundTripMs)
{
    RTC_DCHECK_RUN_ON (worker_thread_);
    rtt_ = TimeDelta::Millis (roundTripMs);
}

void NackRequester::AddPacketsToNack (uint16_t first, uint16_t end)
{
    eraseOlderThan (nack_list_, end - maxPacketAge);

    // With 990 packets listed, a gap of 11 is too much. The whole list goes and the new gap is not
    // added either; the caller still moves the newest number past it, so a key frame has to make
    // up for all of them.
    if (nack_list_.size() + ForwardDiff (first, end) > maxMissingPackets)
    {
        nack_list_.clear();
        RTC_LOG (LS_WARNING) << "NACK list full, clearing NACK list and requesting keyframe.";
        keyframe_request_sender_->RequestKeyFrame();
        return;
    }

    // Compared with != because the numbers may wrap between first and end.
    for (auto missing = first; missing != end; ++missing)
        if (! recovered_list_.contains (missing))
            nack_list_.try_emplace (missing, missing, missing, clock_->CurrentTime());
}

std::vector<uint16_t> NackRequester::GetNackBatch (NackFilterOptions options)
{
    const auto now = clock_->CurrentTime();
    std::vector<uint16_t> batch;

    for (auto& [sequenceNumber, packet] : nack_list_)
    {
        const bool isFirstRequest = packet.retries == 0;
        // The first request waits 80 ms from the loss, and each repeat one round trip from the
        // request before it.
        const bool dueByTime = now - packet.sent_at_time >= (isFirstRequest ? send_nack_delay_ : rtt_);
        // Repeats are left to the periodic pass. A packet's own number is its sending threshold,
        // so the sequence condition holds once a newer packet has been taken in.
        const bool dueBySequence = dueByTime && isFirstRequest && AheadOrAt (newest_seq_num_, packet.send_at_seq_num);

        if (! (options == kSeqNumOnly ? dueBySequence : dueByTime))
            continue;

        batch.push_back (sequenceNumber);
        packet.sent_at_time = now;

        if (++packet.retries == maxRequestsPerPacket)
            RTC_LOG (LS_WARNING) << "Sequence number " << sequenceNumber
                                 << " removed from NACK list due to max retries.";
    }

    // Done after the loop, since erasing within it would invalidate its iterator. The hundredth
    // request is still in the batch.
    std::erase_if (nack_list_, [] (const auto& entry) { return entry.second.retries == maxRequestsPerPacket; });
    return batch;
}
} // namespace webrtc
