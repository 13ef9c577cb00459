#pragma once

#include "server/Mailbox.h"
#include "server/Secret.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <set>
#include <vector>

namespace corvane::server
{
using TimePoint = std::chrono::steady_clock::time_point;

/** One participant of a room. A held poll shares it, so it may outlive its seat. */
struct Member
{
    const Secret id, token;
    Mailbox mailbox;

    TimePoint lastHeard;     // its last authenticated request
    TimePoint lastSignalled; // when it last joined, or sent or received a signal
    std::set<int64_t> recentMessageIds;

    bool present = true;
    uint64_t pollCount = 0;
    std::condition_variable changed; // an event came, a newer poll came, or `present` was cleared
};

/** The members of one meeting and what they tell each other. The room lasts as long as its host stays.
    It has no lock of its own, and throws a Refusal for what it will not do. */
class Room
{
public:
    static constexpr size_t maxMembers = 8;

    const Secret id, key, hostSecret;

    /** The first to join is the host. Everyone already here gets "peer-joined". */
    std::shared_ptr<Member> join (TimePoint now);

    /** The others get "peer-left"; when it is the host, the room ends. */
    void leave (Member&);

    void end();
    bool hasEnded() const { return members.empty(); }
    void expireSilentMembers (TimePoint now);

    /** The member with these credentials, who has thereby been heard from. */
    std::shared_ptr<Member> authenticate (std::string_view participant, std::string_view token, TimePoint now);

    /** Delivers the payload, unless this message was delivered before or its recipient is no longer here. */
    void signal (Member& sender, std::string_view recipientId, int64_t messageId, nlohmann::json payload,
                 TimePoint now);

    const Member& host() const { return *members.front(); }
    std::vector<std::string> peersOf (const Member&) const;

private:
    size_t waitingBytes() const;
    std::shared_ptr<Member> find (std::string_view participant) const;
    void announce (const char* type, const Member& subject);

    std::vector<std::shared_ptr<Member>> members;
};
} // namespace corvane::server
