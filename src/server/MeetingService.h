#pragma once

#include "server/IceServers.h"
#include "server/Refusal.h"
#include "server/RequestBody.h"
#include "server/Room.h"

#include <functional>
#include <list>
#include <mutex>

namespace corvane::server
{
struct Reply
{
    Status status;
    nlohmann::json body; // always an object

    static Reply refusing (const Refusal& refusal) { return { refusal.status, { { "error", refusal.reason } } }; }
};

/** How long a poll that finds no events is held. A client's candidates wait behind its poll,
    so the hold is short while that client is setting up a connection. */
std::chrono::milliseconds pollHoldTime (const Member&, TimePoint now);

/** The signalling API, without its HTTP: create, join, signal, poll, ice, leave and end.
    Any number of threads may call it at once. */
class MeetingService
{
public:
    static constexpr size_t maxRooms = 64;

    // A sixteenth, so that strangers from a few addresses cannot take every room.
    static constexpr size_t maxRoomsPerOrigin = maxRooms / 16;

    /** Decides when members expire; a held poll waits in real time. */
    using Clock = std::function<TimePoint()>;

    MeetingService (std::string publicUrl, IceServers, Clock = std::chrono::steady_clock::now);

    static bool serves (std::string_view path);

    /** Answers one POST; a poll may take up to a second. Anyone may create a room, so rooms are rationed
        by `origin`, the client's address. An empty origin is not rationed. */
    Reply handle (std::string_view path, std::string_view body, const std::string& origin = {});

private:
    struct Request
    {
        const RequestBody& body;
        const std::string& origin;
        std::unique_lock<std::mutex>& lock;
        TimePoint now;
    };

    struct HostedRoom
    {
        Room room;
        std::string origin;
    };

    using Handler = nlohmann::json (MeetingService::*) (const Request&);
    static Handler findHandler (std::string_view path);

    nlohmann::json create (const Request&);
    nlohmann::json join (const Request&);
    nlohmann::json signal (const Request&);
    nlohmann::json poll (const Request&);
    nlohmann::json ice (const Request&);
    nlohmann::json leave (const Request&);
    nlohmann::json end (const Request&);

    Room& findRoom (const Request&);
    std::pair<Room&, std::shared_ptr<Member>> authenticate (const Request&);
    nlohmann::json admit (Room&, TimePoint now);
    void sweep (TimePoint now);

    const std::string publicUrl;
    const IceServers iceServers;
    const Clock clock;

    std::mutex roomsLock;
    std::list<HostedRoom> rooms;
};
} // namespace corvane::server
