/*
 * Runs several Ensembles in one process on a shared simulated clock. A transmit puts its envelope
 * into a queue ordered by arrival time; run() advances the clock, hands what is due to the
 * opposite link, then services the members on each tick. Members read the shared time plus a fixed
 * offset of their own. Links and queue entries point at one another, so they live in containers
 * whose elements do not move.
 */
#pragma once

#include "core/Json.h"
#include "meeting/messages/Ensemble.h"

#include <list>

namespace corvane::test
{
/** Ensembles joined by links that exist only in memory, under a clock that the test turns. Minutes take no time. */
class SimulatedMeeting
{
public:
    struct Member;

    /** One member's end of its connection to another. */
    struct Link final : PartnerLink
    {
        Link (SimulatedMeeting& m, Member& from, Member& to) : meeting (m), owner (from), target (to) {}

        State state() const override { return facts; }
        bool isOpen (Channel) const override { return open; }
        std::optional<std::uint64_t> bufferedBytes (Channel) const override { return backlog; }
        void setMuted (bool muted) override { facts.muted = muted; }
        void setRemoteCameraOn (bool on) override { facts.cameraOn = on; }

        // Does not consult the channel or open. The opposite end is looked up at once, so it must
        // exist already. With the default delay, an envelope sent at t arrives at t + 10'000, ten
        // steps of run() later. Equal arrival times keep their sending order.
        bool transmit (Channel, const Envelope& envelope) override
        {
            sent.push_back (envelope);
            meeting.inFlight.insert ({ meeting.timeUs + delayUs, { &target.link (owner), envelope } });
            return true;
        }

        /** As if the other end had sent it just now. */
        void receive (const juce::var& message)
        {
            owner.ensemble.handleControl (partner, message, owner.nowUs(), owner.nowUs());
        }

        std::vector<Envelope> sentOfType (const juce::String& type) const
        {
            auto matching = sent;
            std::erase_if (matching, [&] (const Envelope& e) { return e.open()["type"].toString() != type; });
            return matching;
        }

        SimulatedMeeting& meeting;
        Member &owner, &target;
        Partner partner { target.id, *this, owner.bridge };
        State facts { .usable = true, .connected = true };
        bool open = true;
        std::optional<std::uint64_t> backlog = 0; ///< nothing: neither channel exists
        std::int64_t delayUs = 10'000;
        std::vector<Envelope> sent;
    };

    struct Member
    {
        // Initialisers run in the order of declaration: id is copied before setup is moved from,
        // and bridge exists before ensemble receives it. Reordering the fields would break both.
        Member (SimulatedMeeting& m, Ensemble::Setup setup, std::int64_t offsetUs)
            : meeting (m), id (setup.participantId), clockOffsetUs (offsetUs), ensemble (std::move (setup), bridge)
        {
            bridge.leaseDeadlineNs = std::numeric_limits<std::int64_t>::max();
            bridge.live = true;
        }

        std::int64_t nowUs() const { return meeting.timeUs + clockOffsetUs; }
        Link& link (const Member& to) { return links.at (to.id); }
        MetronomeBlock block() const { return *bridge.metronome.tryLoad(); }

        MeetingSession::Snapshot snapshot() const
        {
            MeetingSession::Snapshot result;
            ensemble.describe (result, appearance, nowUs());
            return result;
        }

        MeetingSession::Participant sees (const Member& other) const
        {
            const auto all = snapshot().participants;
            return *std::ranges::find (all, other.id, &MeetingSession::Participant::id);
        }

        SimulatedMeeting& meeting;
        const juce::String id;
        const std::int64_t clockOffsetUs;
        MeetingAudioBridge bridge;
        Ensemble ensemble;
        std::map<juce::String, Link> links;
        Ensemble::Appearance appearance;
        std::vector<juce::var> commands;
        // While set, messages that fall due are lost, not postponed, and commands wait for the
        // first tick after it is cleared.
        bool frozen = false;
    };

    /** The first to join is the host. The letter is the member's name and, repeated, its id. */
    Member& join (const juce::String& letter, std::int64_t clockOffsetUs = 0)
    {
        const auto id = juce::String::repeatedString (letter, 32);
        const auto hostId = members.empty() ? id : members.front().id;
        const auto learn = [this] (const juce::String& tag) { correlationsReported.add (tag); };
        const Ensemble::Setup setup { id, serverNamesHost ? hostId : "", members.empty(), letter, "student", learn };
        auto& newcomer = members.emplace_back (*this, setup, clockOffsetUs);

        // A third member gets a pair of links with each of the two before it. The earlier member's
        // end is added before the newcomer's exists, so a transmit from within add() would throw
        // in link().
        for (auto& member : members)
            if (&member != &newcomer)
                for (auto [from, to] : { std::pair (&member, &newcomer), std::pair (&newcomer, &member) })
                    from->ensemble.add (from->links.try_emplace (to->id, *this, *from, *to).first->second.partner);

        return newcomer;
    }

    // Delivery precedes service, so a message due on a tick is seen by that tick. Ticks follow
    // absolute time, not the call: from the starting time, run (15) services nobody, and run (5)
    // after it services each unfrozen member once.
    void run (std::int64_t durationMs)
    {
        for (; durationMs > 0; --durationMs)
        {
            timeUs += 1000;

            // The entry leaves the queue before delivery, because receive() may lead to a transmit
            // that inserts into the same map.
            while (! inFlight.empty() && inFlight.begin()->first <= timeUs)
                if (const auto [link, envelope] = inFlight.extract (inFlight.begin()).mapped(); ! link->owner.frozen)
                    link->receive (envelope.open());

            for (auto& member : members)
                if (timeUs % tickUs == 0 && ! member.frozen)
                    member.ensemble.service (std::exchange (member.commands, {}), member.appearance, member.nowUs());
        }
    }

    /** Whether every member has reported the host's id for its log, once. */
    bool allCorrelate() const
    {
        // The first tag is the measure: with three members, three equal tags pass, while two,
        // four, or one that differs fail.
        return std::ranges::count (correlationsReported, correlationsReported[0]) == std::ssize (members)
               && correlationsReported.size() == std::ssize (members);
    }

    // Must be a multiple of the 1000 µs step, or some ticks would be passed over.
    static constexpr std::int64_t tickUs = 20'000;
    std::int64_t timeUs = 100'000'000'000;
    bool serverNamesHost = true;

private:
    // Declared before members, whose callbacks write to it, so that it outlives them.
    juce::StringArray correlationsReported;
    std::list<Member> members;
    std::multimap<std::int64_t, std::pair<Link*, Envelope>> inFlight;
};
} // namespace corvane::test
