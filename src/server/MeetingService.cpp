/*
 * Runs each request against the list of rooms: the path picks a handler, the body is parsed, and
 * one lock over all rooms is then held while expired members are swept out and the handler runs.
 * Apart from create, handlers find the room and check a secret before they act. A Refusal thrown
 * on this path becomes the reply; other exceptions reach the caller. Only poll gives up the lock,
 * by waiting on its member's condition variable, which Room notifies when an event arrives or the
 * member is dismissed.
 */
#include "server/MeetingService.h"

#include <algorithm>
#include <map>

namespace corvane::server
{
using nlohmann::json;
using namespace std::chrono_literals;

namespace
{
constexpr auto lease = 15000ms;
constexpr auto idleHold = 1000ms;
constexpr auto signallingHold = 100ms;
constexpr auto signallingSpell = 3s;
} // namespace

std::chrono::milliseconds pollHoldTime (const Member& member, TimePoint now)
{
    // A member who last signalled 2 seconds ago is held for 100 ms; from exactly 3 seconds on it
    // is 1000 ms. Joining sets lastSignalled too, so newcomers start with the short hold.
    return now - member.lastSignalled < signallingSpell ? signallingHold : idleHold;
}

MeetingService::MeetingService (std::string url, IceServers servers, Clock clockToUse)
    : publicUrl (std::move (url)), iceServers (std::move (servers)), clock (std::move (clockToUse))
{
}

MeetingService::Handler MeetingService::findHandler (std::string_view path)
{
    // Built once, on first use, and only read afterwards, so lookups need no lock.
    static const std::map<std::string_view, Handler> handlers {
        { "/api/create", &MeetingService::create }, { "/api/join", &MeetingService::join },
        { "/api/signal", &MeetingService::signal }, { "/api/poll", &MeetingService::poll },
        { "/api/ice", &MeetingService::ice },       { "/api/leave", &MeetingService::leave },
        { "/api/end", &MeetingService::end },
    };

    const auto found = handlers.find (path);
    return found != handlers.end() ? found->second : nullptr;
}

bool MeetingService::serves (std::string_view path)
{
    return findHandler (path) != nullptr;
}

Reply MeetingService::handle (std::string_view path, std::string_view text, const std::string& origin)
{
    try
    {
        // Lookup and parsing come before the lock, so a large or malformed body does not hold up
        // other requests.
        const auto handler = findHandler (path);
        refuseUnless (handler != nullptr, Status::notFound, "no such request");
        const RequestBody body (text);

        std::unique_lock lock (roomsLock);
        const auto now = clock();
        sweep (now);
        return { Status::ok, (this->*handler) ({ body, origin, lock, now }) };
    }
    catch (const Refusal& refusal)
    {
        return Reply::refusing (refusal);
    }
}

json MeetingService::create (const Request& request)
{
    const auto roomsOfOrigin = (size_t) std::ranges::count (rooms, request.origin, &HostedRoom::origin);
    refuseUnless (rooms.size() < maxRooms, Status::busy, "too many rooms");
    // With 64 rooms the limit is 4, so a fifth from one address is refused. The sweep has already
    // run, so ended rooms do not count.
    refuseUnless (request.origin.empty() || roomsOfOrigin < maxRoomsPerOrigin, Status::busy, "too many rooms");

    auto& hosted = rooms.emplace_back();
    hosted.origin = request.origin;

    auto admission = admit (hosted.room, request.now);
    admission["host"] = hosted.room.hostSecret.text();
    return admission;
}

json MeetingService::join (const Request& request)
{
    const auto& key = request.body.text ("key");
    auto& room = findRoom (request);
    refuseUnless (room.key.matches (key), Status::forbidden, "wrong key");
    return admit (room, request.now);
}

json MeetingService::signal (const Request& request)
{
    const auto [room, sender] = authenticate (request);
    const auto& body = request.body;
    room.signal (*sender, body.text ("to"), body.count ("messageId"), body.signalPayload(), request.now);
    return json::object();
}

json MeetingService::poll (const Request& request)
{
    // The lock is given up while waiting, so only the member is kept: the room may be gone afterwards.
    const auto member = authenticate (request).second;
    // Repeating the same number removes nothing more, so a client that lost a reply can ask again
    // and get the same events.
    member->mailbox.acknowledge (request.body.count ("after"));

    // A newer poll releases the older one, so that a member never holds more than one thread.
    const auto thisPoll = ++member->pollCount;
    // If the count was 4, this poll becomes 5, and the one waiting with 4 wakes and returns.
    member->changed.notify_all();

    const auto isDue = [&]
    { return ! member->mailbox.isEmpty() || ! member->present || member->pollCount != thisPoll; };
    member->changed.wait_for (request.lock, pollHoldTime (*member, request.now), isDue);

    if (! member->present)
        return { { "ended", true }, { "leaseMs", 0 }, { "events", json::array() } };

    // The batch stays in the mailbox until a later poll acknowledges it.
    return { { "ended", false }, { "leaseMs", lease.count() }, { "events", member->mailbox.nextBatch() } };
}

json MeetingService::ice (const Request& request)
{
    authenticate (request);
    return { { "iceServers", iceServers.describe() } };
}

json MeetingService::leave (const Request& request)
{
    const auto [room, member] = authenticate (request);
    // When the host leaves, this ends the room for everyone; the next sweep removes it.
    room.leave (*member);
    return json::object();
}

json MeetingService::end (const Request& request)
{
    const auto& secret = request.body.text ("host");
    auto& room = findRoom (request);
    refuseUnless (room.hostSecret.matches (secret), Status::forbidden, "not the host");
    room.end();
    return json::object();
}

Room& MeetingService::findRoom (const Request& request)
{
    const auto& id = request.body.text ("room");
    const auto found = std::ranges::find_if (rooms, [&] (const auto& hosted) { return hosted.room.id.matches (id); });
    refuseUnless (found != rooms.end(), Status::notFound, "no such room");
    return found->room;
}

std::pair<Room&, std::shared_ptr<Member>> MeetingService::authenticate (const Request& request)
{
    const auto& participant = request.body.text ("participant");
    const auto& token = request.body.text ("token");
    auto& room = findRoom (request);
    // Refusals come in order: a missing field is a bad request, then an unknown room, then wrong
    // credentials.
    return { room, room.authenticate (participant, token, request.now) };
}

json MeetingService::admit (Room& room, TimePoint now)
{
    const auto member = room.join (now);

    // The key sits behind the #, a part of the URL that browsers do not send to a server.
    return { { "room", room.id.text() },
             { "participant", member->id.text() },
             { "token", member->token.text() },
             { "leaseMs", lease.count() },
             { "peers", room.peersOf (*member) },
             { "hostParticipant", room.host().id.text() },
             { "inviteUrl", publicUrl + "/#room=" + room.id.text() + "&key=" + room.key.text() },
             { "iceServers", iceServers.describe() } };
}

// Whoever could notice an expiry polls at least once a second, so sweeping before each request needs no timer.
void MeetingService::sweep (TimePoint now)
{
    // Expiry goes first because a silent host ends its room, which the second step can then
    // remove. A poll still waiting in such a room keeps its Member alive through its own
    // shared_ptr.
    for (auto& hosted : rooms)
        hosted.room.expireSilentMembers (now);

    rooms.remove_if ([] (const auto& hosted) { return hosted.room.hasEnded(); });
}
} // namespace corvane::server
