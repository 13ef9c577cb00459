#include "server/Room.h"

#include "server/Refusal.h"

#include <algorithm>

namespace corvane::server
{
namespace
{
// Longer than the lease, so that a client has stopped its sound before the others hear that it left.
constexpr std::chrono::seconds maxSilence { 20 };

// Several times what setting up one connection takes. Each sender has an allowance of its own in each mailbox,
// so that nobody can crowd out the others.
constexpr size_t maxWaitingBytesPerSender = 128 * 1024;

// Every newcomer brings a fresh allowance, so joining and leaving over and over has to stop somewhere.
constexpr size_t maxWaitingBytesToAdmit = Room::maxMembers * maxWaitingBytesPerSender;

// What a whole room may leave unacknowledged. Several times what all its members connecting at once would, yet a
// room of strangers who read nothing costs the server only this much.
constexpr size_t maxWaitingBytesPerRoom = 2 * 1024 * 1024;

// A client only ever repeats its latest message.
constexpr size_t rememberedMessageIds = 256;

bool wasDelivered (const Member& sender, int64_t messageId)
{
    const auto& ids = sender.recentMessageIds;
    return ids.contains (messageId) || (ids.size() == rememberedMessageIds && messageId < *ids.begin());
}

void rememberDelivery (Member& sender, int64_t messageId)
{
    auto& ids = sender.recentMessageIds;
    ids.insert (messageId);

    if (ids.size() > rememberedMessageIds)
        ids.erase (ids.begin());
}

void dismiss (Member& member)
{
    member.present = false;
    member.changed.notify_all();
}
} // namespace

std::shared_ptr<Member> Room::join (TimePoint now)
{
    const auto keepsUp = [] (const auto& member) { return member->mailbox.waitingBytes() < maxWaitingBytesToAdmit; };
    refuseUnless (members.size() < maxMembers, Status::roomFull, "the room is full");
    refuseUnless (std::ranges::all_of (members, keepsUp), Status::busy, "the room is busy");

    auto member = std::make_shared<Member>();
    member->lastHeard = member->lastSignalled = now;
    announce ("peer-joined", *member);
    members.push_back (member);
    return member;
}

void Room::leave (Member& member)
{
    if (&member == &host())
        return end();

    dismiss (member);
    announce ("peer-left", member);
    std::erase_if (members, [] (const auto& other) { return ! other->present; });
}

void Room::end()
{
    for (const auto& member : members)
        dismiss (*member);

    members.clear();
}

void Room::expireSilentMembers (TimePoint now)
{
    for (const auto& member : std::vector (members))
        if (member->present && now - member->lastHeard > maxSilence)
            leave (*member);
}

std::shared_ptr<Member> Room::authenticate (std::string_view participant, std::string_view token, TimePoint now)
{
    auto member = find (participant);
    refuseUnless (member != nullptr && member->token.matches (token), Status::forbidden, "wrong credentials");
    member->lastHeard = now;
    return member;
}

void Room::signal (Member& sender, std::string_view recipientId, int64_t messageId, nlohmann::json payload,
                   TimePoint now)
{
    const auto recipient = find (recipientId);
    refuseUnless (recipient.get() != &sender, Status::badRequest, "a signal to oneself");
    sender.lastSignalled = now;

    if (recipient == nullptr || wasDelivered (sender, messageId))
        return;

    // Not Status::busy: the sender would retry for ever and signal nobody else, all because this one recipient
    // acknowledges nothing. A bad request costs it only the connection to that recipient.
    refuseUnless (recipient->mailbox.waitingBytesFrom (sender.id.text()) < maxWaitingBytesPerSender, Status::badRequest,
                  "too many signals are waiting for this participant");

    // Members who come back to their senses give room again within a poll, and those who do not are gone in seconds.
    refuseUnless (waitingBytes() < maxWaitingBytesPerRoom, Status::busy, "the room is busy");

    rememberDelivery (sender, messageId);
    recipient->mailbox.add ("signal", sender.id.text(), std::move (payload));
    recipient->lastSignalled = now;
    recipient->changed.notify_all();
}

size_t Room::waitingBytes() const
{
    size_t bytes = 0;

    for (const auto& member : members)
        bytes += member->mailbox.waitingBytes();

    return bytes;
}

std::vector<std::string> Room::peersOf (const Member& member) const
{
    std::vector<std::string> ids;

    for (const auto& other : members)
        if (other.get() != &member)
            ids.push_back (other->id.text());

    return ids;
}

std::shared_ptr<Member> Room::find (std::string_view participant) const
{
    const auto found = std::ranges::find_if (members, [&] (const auto& m) { return m->id.matches (participant); });
    return found != members.end() ? *found : nullptr;
}

void Room::announce (const char* type, const Member& subject)
{
    for (const auto& member : members)
    {
        member->mailbox.add (type, subject.id.text());
        member->changed.notify_all();
    }
}
} // namespace corvane::server
