/*
 * Keeps TCP relay pairs in reserve behind a selected UDP relay pair and switches to one soon after
 * the UDP pair falls silent. It sits on top of BasicIceController and leaves decisions to it when
 * no UDP relay is involved. SelectConnectionToPing() probes a standby shortly before the selected
 * pair would time out, ShouldSwitchConnection() and SortAndSwitchConnection() act on the answer,
 * and PruneConnections() keeps standbys from being dropped. They share the selected pair and the
 * last probe, which changeSelection() resets.
 */
#include "rtc/TurnStandbyIceController.h"

#include <rtc_base/time_utils.h>

#include <algorithm>

namespace corvane
{
namespace
{
using cricket::Connection;

// An answer this young proves that the standby works now; one of up to a second that it very likely does.
constexpr int64_t freshResponseMs = 250;
constexpr int64_t recentResponseMs = 1000;
constexpr int fastSwitchDelayMs = 250;
constexpr int overdueRecheckMs = 50;

// The probe leaves a round trip plus a margin before the selected pair would time out, within these bounds.
constexpr int64_t probeMarginMs = 125;
constexpr int64_t minProbeLeadMs = 200;
constexpr int64_t maxProbeLeadMs = 450;

// A shorter silence is ordinary jitter, and a shorter timeout leaves no time to probe in.
constexpr int64_t minSilenceBeforeProbeMs = 300;
constexpr int64_t minReceivingTimeoutMs = 700;

// A UDP relay that was selected for less was only a step in setting up the connection.
constexpr int64_t settledSelectionMs = 1500;

constexpr size_t maxKeptStandbys = 2;

// network() and generation() may be asked only while the port exists.
bool isRelayOver (const Connection* pair, const char* protocol)
{
    return pair != nullptr && pair->port() != nullptr && pair->local_candidate().relay_protocol() == protocol;
}

// A response time of zero means that there has been no answer. An answer at 1000 with a span of
// 250 counts up to and including 1250.
bool answeredWithin (const Connection* pair, int64_t spanMs, int64_t nowMs)
{
    const auto responseMs = pair->last_ping_response_received();
    return responseMs > 0 && responseMs <= nowMs && nowMs - responseMs <= spanMs;
}

// True while the latest ping is unanswered and younger than the given patience; after that it is
// taken as lost and another may be sent.
bool hasPingInFlight (const Connection* pair, int64_t patienceMs, int64_t nowMs)
{
    return pair->last_ping_sent() > pair->last_ping_response_received() && nowMs - pair->last_ping_sent() < patienceMs;
}

/** The delay, shortened if need be so that it ends just after `momentMs`. */
int wakeBy (int delayMs, int64_t momentMs, int64_t nowMs)
{
    // With a delay of 480 and a moment 100 ms away this gives 101, and 1 if the moment has passed.
    // The extra millisecond makes sure that the moment is over on waking.
    return (int) std::min<int64_t> (delayMs, std::max<int64_t> (momentMs - nowMs, 0) + 1);
}
} // namespace

TurnStandbyIceController::TurnStandbyIceController (const cricket::IceControllerFactoryArgs& args)
    : BasicIceController (args), maxOutstandingPings (args.ice_field_trials->max_outstanding_pings)
{
}

void TurnStandbyIceController::SetIceConfig (const cricket::IceConfig& newConfig)
{
    // Kept because ShouldSwitchConnection() lends the base a changed copy and has to restore this
    // one.
    config = newConfig;
    BasicIceController::SetIceConfig (config);
}

void TurnStandbyIceController::SetSelectedConnection (const Connection* pair)
{
    // Selecting the same pair again must not restart its selection time or forget its probe.
    if (pair != selected)
        changeSelection (pair);

    BasicIceController::SetSelectedConnection (pair);
}

void TurnStandbyIceController::OnConnectionDestroyed (const Connection* pair)
{
    if (pair == selected)
        changeSelection (nullptr);

    // Otherwise a later pair created at the same address could pass for the one that was probed.
    if (pair == probe.standby)
        probe.standby = nullptr;

    BasicIceController::OnConnectionDestroyed (pair);
}

void TurnStandbyIceController::changeSelection (const Connection* pair)
{
    const auto nowMs = rtc::TimeMillis();

    // Must run while `selected` is still the old pair. A UDP relay left after 1500 ms or more
    // marks its generation, so that wantsStandbys() no longer expects a TCP relay of that
    // generation to give way to UDP; one left after 1000 ms does not.
    if (isUdpRelaySelected() && nowMs - selectedSinceMs >= settledSelectionMs)
        abandonedUdpGeneration = selected->generation();

    selected = pair;
    selectedSinceMs = nowMs;
    probe = {};
    nextRecheckMs = 0;
}

// ---- Finding a standby ----

bool TurnStandbyIceController::isUdpRelaySelected() const
{
    return isRelayOver (selected, cricket::UDP_PROTOCOL_NAME);
}

bool TurnStandbyIceController::isUdpRelayLost() const
{
    return isUdpRelaySelected() && ! selected->receiving();
}

// Reads the selected pair's network and generation, so callers must first have established that
// the selected pair is a relay with a port. A standby has to match both, and its remote end must
// be a relay too.
bool TurnStandbyIceController::isTcpStandby (const Connection* pair) const
{
    return isRelayOver (pair, cricket::TCP_PROTOCOL_NAME) && pair->state() != cricket::IceCandidatePairState::FAILED
           && pair->remote_candidate().type() == cricket::RELAY_PORT_TYPE && pair->network() == selected->network()
           && pair->generation() == selected->generation();
}

// A pair that is not nominated counts only if it answered our probe, and only while nothing has
// arrived on the selected pair since that probe was sent. In either case the answer may be at most
// 250 ms old.
bool TurnStandbyIceController::isRecentlyResponsive (const Connection* pair, int64_t nowMs) const
{
    const bool answeredProbe = pair == probe.standby && selected->last_received() == probe.selectedLastReceivedMs
                               && pair->last_ping_sent() >= probe.sentMs
                               && pair->last_ping_response_received() > probe.sentMs;

    return ! pair->pruned() && (pair->nominated() || answeredProbe) && answeredWithin (pair, freshResponseMs, nowMs);
}

// A nominated pair beats one that is not, whatever their times; among equals the latest answer
// wins. To switch, the pair must be responsive at this moment; to choose one to probe, an earlier
// answer is enough.
const Connection* TurnStandbyIceController::findStandby (bool mustBeResponsive, int64_t nowMs) const
{
    const auto rank = [] (const Connection* c) { return std::pair (c->nominated(), c->last_ping_response_received()); };
    const Connection* best = nullptr;

    for (const auto* pair : connections())
    {
        const bool usable = isTcpStandby (pair) && ! pair->pruned() && pair->connected() && pair->writable()
                            && pair->last_ping_response_received() > 0;

        if (! usable || (mustBeResponsive && ! (pair->receiving() && isRecentlyResponsive (pair, nowMs))))
            continue;

        if (best == nullptr || rank (pair) > rank (best))
            best = pair;
    }

    return best;
}

// Finds a standby that has not been pinged since the selected pair stopped receiving, so each gets
// one such ping per loss. Starting from a response time of 0 rules out pairs that never answered.
const Connection* TurnStandbyIceController::findStandbyToRevive (int64_t nowMs) const
{
    const Connection* best = nullptr;
    int64_t bestResponseMs = 0;

    for (const auto* pair : connections())
    {
        const bool usable = isTcpStandby (pair) && ! pair->pruned() && ! pair->weak()
                            && pair->last_ping_sent() < selected->receiving_unchanged_since()
                            && ! pair->TooManyOutstandingPings (maxOutstandingPings)
                            && ! hasPingInFlight (pair, freshResponseMs, nowMs);

        if (usable && pair->last_ping_response_received() > bestResponseMs)
        {
            best = pair;
            bestResponseMs = pair->last_ping_response_received();
        }
    }

    return best;
}

// ---- Pinging ----

auto TurnStandbyIceController::SelectConnectionToPing (int64_t lastPingSentMs) -> PingResult
{
    const auto usual = BasicIceController::SelectConnectionToPing (lastPingSentMs);

    if (! isUdpRelaySelected())
        return usual;

    const auto nowMs = rtc::TimeMillis();

    if (selected->receiving())
        return pingWhileReceiving (usual, nowMs);

    // Only a ping that the base was about to send is redirected, so the pace of pinging stays the
    // same.
    const auto* standby = usual.connection ? findStandbyToRevive (nowMs) : nullptr;
    return standby != nullptr ? PingResult (standby, usual.recheck_delay_ms) : usual;
}

auto TurnStandbyIceController::pingWhileReceiving (const PingResult& usual, int64_t nowMs) -> PingResult
{
    const auto* usualPair = usual.connection.value_or (nullptr);
    const auto lastReceivedMs = selected->last_received();
    const auto deadlineMs = lastReceivedMs + selected->receiving_timeout();
    const bool lastPingAnswered = selected->last_ping_sent() < selected->last_ping_response_received();

    // Without a first packet there is no deadline to work from. Otherwise the base's choice stands
    // if it is another pair and the selected one has answered its last ping or is past its
    // deadline.
    if (lastReceivedMs <= 0 || (usualPair != selected && (lastPingAnswered || deadlineMs < nowMs)))
        return usual;

    // Look again the moment the selected pair times out, so that the loss is noticed without delay.
    const auto delayMs = wakeBy (usual.recheck_delay_ms, deadlineMs, nowMs);

    // Comparing with the last probe allows one probe per silence; anything received on the
    // selected pair permits a new one. The window reaches past the next recheck by the longest
    // lead: with a recheck delay of 480 ms, it opens 930 ms before the deadline.
    const bool isInDoubt = ! lastPingAnswered && lastReceivedMs != probe.selectedLastReceivedMs && nowMs < deadlineMs
                           && selected->receiving_timeout() >= minReceivingTimeoutMs
                           && deadlineMs - nowMs <= usual.recheck_delay_ms + maxProbeLeadMs;
    const auto* standby = isInDoubt ? findStandby (false, nowMs) : nullptr;

    // An answer that will still be fresh at the deadline makes a probe needless: one at 4800 will
    // do for a deadline of 5000.
    if (standby == nullptr || deadlineMs - standby->last_ping_response_received() <= freshResponseMs
        || standby->TooManyOutstandingPings (maxOutstandingPings))
        return { usualPair, delayMs };

    // Last packet at 10000, timeout 2500, round trip 100: the lead is 225 and the probe is due at
    // 12275. With a timeout of 700 and a round trip of 400, the lead is capped at 450, which gives
    // 10250, and the minimum silence moves that to 10300.
    const auto leadMs = std::clamp (standby->rtt() + probeMarginMs, minProbeLeadMs, maxProbeLeadMs);
    const auto probeAtMs = std::max (deadlineMs - leadMs, lastReceivedMs + minSilenceBeforeProbeMs);

    if (nowMs < probeAtMs)
        return { usualPair, wakeBy (delayMs, probeAtMs, nowMs) };

    // The ping already on its way may still be answered in time.
    if (hasPingInFlight (standby, leadMs, nowMs))
        return { usualPair, delayMs };

    // The probe takes the place of the usual ping. The selected pair's last receive time is noted
    // to tell later whether it has been silent since.
    probe = { standby, nowMs, lastReceivedMs };
    return { standby, delayMs };
}

// ---- Switching ----

auto TurnStandbyIceController::ShouldSwitchConnection (cricket::IceSwitchReason reason, const Connection* pair)
    -> SwitchResult
{
    // isTcpStandby() also rules out null, so it has to come before weak(). If the configured delay
    // is already 250 ms or less, there is nothing to shorten.
    if (! isUdpRelayLost() || ! isTcpStandby (pair) || pair->weak()
        || config.receiving_switching_delay_or_default() <= fastSwitchDelayMs)
        return BasicIceController::ShouldSwitchConnection (reason, pair);

    const auto nowMs = rtc::TimeMillis();
    const auto switchAtMs = selected->receiving_unchanged_since() + fastSwitchDelayMs;

    // The base still makes the decision; it is only lent a shorter delay for this one question.
    auto hurried = config;

    // A standby proven within the last 250 ms may take over at once. One that answered within a
    // second waits until the loss is 250 ms old, and one with an older answer keeps the configured
    // delay.
    if (answeredWithin (pair, recentResponseMs, nowMs))
        hurried.receiving_switching_delay =
            isRecentlyResponsive (pair, nowMs) || nowMs >= switchAtMs ? 0 : fastSwitchDelayMs;

    BasicIceController::SetIceConfig (hurried);
    auto result = BasicIceController::ShouldSwitchConnection (reason, pair);
    // Without this, the base would go on using the shortened delay for other pairs.
    BasicIceController::SetIceConfig (config);

    if (! result.connection && result.recheck_event)
        hastenRecheck (result, switchAtMs, nowMs);

    return result;
}

// Moves the recheck to just after the switch becomes allowed, or to at most 50 ms ahead once it
// is. With the switch due at 1100, a request at 1000 is set for 1101; another at 1050 would also
// fall on 1101 and is dropped.
void TurnStandbyIceController::hastenRecheck (SwitchResult& result, int64_t switchAtMs, int64_t nowMs)
{
    auto& delayMs = result.recheck_event->recheck_delay_ms;
    delayMs = nowMs >= switchAtMs ? std::min (delayMs, overdueRecheckMs) : wakeBy (delayMs, switchAtMs, nowMs);

    // Each recheck asks for another, so they would multiply if every request were let through.
    if (nextRecheckMs > nowMs && nextRecheckMs <= nowMs + delayMs)
        result.recheck_event.reset();
    else
        nextRecheckMs = nowMs + delayMs;
}

auto TurnStandbyIceController::SortAndSwitchConnection (cricket::IceSwitchReason reason) -> SwitchResult
{
    auto usual = BasicIceController::SortAndSwitchConnection (reason);

    // A switch chosen by the base takes precedence.
    if (usual.connection || ! isUdpRelayLost())
        return usual;

    // The base considers only the pair that sorts first, which may be another UDP pair that is just as dead.
    if (const auto* standby = findStandby (true, rtc::TimeMillis()))
        if (auto result = ShouldSwitchConnection (reason, standby); result.connection)
            return result;

    return usual;
}

// ---- Pruning ----

bool TurnStandbyIceController::wantsStandbys() const
{
    // A TCP relay that merely connected first may yet give way to a UDP one, and is then needed as its standby.
    return isUdpRelaySelected()
           || (isRelayOver (selected, cricket::TCP_PROTOCOL_NAME) && abandonedUdpGeneration != selected->generation());
}

// Lets the base choose what to prune, then takes up to two standbys off its list; nothing is added
// to it. Standbys that the base would have kept anyway count towards the two.
std::vector<const Connection*> TurnStandbyIceController::PruneConnections()
{
    auto toPrune = BasicIceController::PruneConnections();

    if (! wantsStandbys())
        return toPrune;

    std::vector<const Connection*> kept;

    // A selected TCP relay takes the first place, so that it cannot be crowded out.
    if (isTcpStandby (selected))
        kept.push_back (selected);

    for (const auto* pair : connections())
    {
        // One standby per remote address, so that the two places go to different remote relays.
        const auto sameRemote = [pair] (const Connection* other)
        { return other->remote_candidate().address() == pair->remote_candidate().address(); };

        if (kept.size() < maxKeptStandbys && isTcpStandby (pair) && ! pair->pruned()
            && std::ranges::none_of (kept, sameRemote))
            kept.push_back (pair);
    }

    for (const auto* pair : kept)
        std::erase (toPrune, pair);

    return toPrune;
}
} // namespace corvane
