/*
 * Measures how much memory a meeting server process takes when clients at many addresses use up
 * what it allows them. Each run starts its own server in a private network and gives every client
 * an address there. One thread per address first fills rooms with unread signals, then holds
 * unfinished requests open, and finally completes them. The server's memory is read from outside,
 * through /proc, between these phases, so each phase must have ended or be held still before the
 * reading.
 */
#include "server/BoundedHttpServer.h"
#include "support/AddressedClient.h"
#include "support/MeetingServer.h"
#include "support/PrivateNetwork.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <latch>
#include <thread>

namespace corvane
{
namespace
{
using nlohmann::json;

// Initialised before main, and so before the benchmark starts its threads. The result is kept so
// that a refusal is reported as a skipped benchmark.
const bool hasPrivateNetwork = test::enterPrivateNetwork();

constexpr auto serverAddress = "10.77.0.1";

using server::BoundedHttpServer, server::MeetingService;

constexpr double statedPeakMiB = 400;

// The assertion below keeps one count good for both phases: this many addresses use up the rooms
// and also the connections. If the limits change apart, the build stops here.
constexpr auto strangerCount = MeetingService::maxRooms / MeetingService::maxRoomsPerOrigin;
static_assert (strangerCount == BoundedHttpServer::maxConnections / BoundedHttpServer::maxConnectionsPerOrigin);

/** A figure from /proc/PID/status, such as VmRSS, in MiB. */
double statusMiB (int process, const std::string& field)
{
    std::ifstream status ("/proc/" + std::to_string (process) + "/status");

    // The colon keeps a field from matching a longer name that begins alike. The number is in kB
    // and stod stops at the unit, so "VmRSS:  204800 kB" gives 200. A process that has gone, or a
    // field that is absent, gives 0.
    for (std::string line; std::getline (status, line);)
        if (line.starts_with (field + ":"))
            return std::stod (line.substr (field.size() + 1)) / 1024;

    return 0;
}

/** The largest signal, and the smallest, which takes the most memory for its length. */
const json largestOffer { { "type", "offer" }, { "sdp", std::string (65536, 'x') } };
const json smallestCandidate { { "type", "candidate" }, { "candidate", "" }, { "mid", "" }, { "mline", 0 } };

/** Creates every room that the address may, fills each with members, and has each member send every other one these
    signals, which nobody reads, until the server refuses. Returns how many it took. */
int fillRooms (const test::AddressedClient& stranger, const json& signal)
{
    int accepted = 0, messageId = 0;

    for (size_t room = 0; room < MeetingService::maxRoomsPerOrigin; ++room)
    {
        const auto host = json::parse (stranger.post ("/api/create", "{}").body);
        const auto invitation = test::invitationOf (host);
        std::vector<json> members { host };

        while (members.size() < server::Room::maxMembers)
            members.push_back (json::parse (stranger.post ("/api/join", invitation.dump()).body));

        // For a member paired with itself the while condition is false at once. For the other
        // pairs it sends until an answer other than 200, which ends only that pair's loop, so the
        // next recipient is still tried.
        for (const auto& sender : members)
            for (const auto& recipient : members)
                while (&sender != &recipient)
                {
                    // The sender's own reply from create or join is the base of the body, so
                    // whatever identifies the member goes along with the signal. The number rises
                    // with each attempt, so no two signals from this call share one.
                    auto body = sender;
                    body.update (
                        { { "to", recipient["participant"] }, { "messageId", ++messageId }, { "data", signal } });

                    if (stranger.post ("/api/signal", body.dump()).status != 200)
                        break;

                    ++accepted;
                }
    }

    return accepted;
}

/** The most memory that strangers can make the server take. The addresses that it takes to fill it first fill every
    room with signals that nobody reads; then they hold every connection with the largest request but for its last
    byte, and at last send all those bytes at once. */
void worstMemoryOfAServerFilledByStrangers (benchmark::State& state, const json& signal)
{
    if (! hasPrivateNetwork)
        return state.SkipWithError ("no network namespace");

    std::vector<std::string> addresses { serverAddress };

    for (size_t i = 0; i < strangerCount; ++i)
        addresses.push_back ("10.77.0." + std::to_string (11 + i));

    const test::NetworkInterface interface (addresses);
    // The interface must exist before the server can listen on its address, and outlives it
    // because it is declared first. Port 0 lets the system choose, so the port is read back from
    // the URL.
    const test::MeetingServer server ({ "--listen", serverAddress + std::string (":0") });
    const auto port = juce::URL (server.url()).getPort();
    const auto process = server.processId();

    std::vector<test::AddressedClient> strangers;

    // Starts at 1 because addresses[0] is the server's own.
    for (size_t i = 1; i <= strangerCount; ++i)
        strangers.emplace_back (addresses[i], serverAddress, port);

    for (auto _ : state)
    {
        state.counters["idle MiB"] = statusMiB (process, "VmRSS");

        std::atomic<int> signals = 0;
        {
            // The closing brace joins these threads, so the count is final and the rooms are full
            // when memory is read below.
            std::vector<std::jthread> filling;

            for (const auto& stranger : strangers)
                filling.emplace_back ([&] { signals += fillRooms (stranger, signal); });
        }

        state.counters["rooms MiB"] = statusMiB (process, "VmRSS");
        state.counters["signals waiting"] = signals.load();

        // The fixed text around the filler is 9 + 2 = 11 characters, so the body is exactly
        // maxBytes long.
        const auto body = "{\"room\":\"" + std::string (server::RequestBody::maxBytes - 11, 'x') + "\"}";
        // The extra one in allHeld is this thread. It reads the memory once every client has sent
        // all but the last byte, and only then opens measured, so no request can complete before
        // the reading.
        std::latch allHeld ((std::ptrdiff_t) strangerCount + 1), measured (1);
        std::atomic<int> answered = 0;
        {
            std::vector<std::jthread> holding;

            for (const auto& stranger : strangers)
                holding.emplace_back (
                    [&]
                    {
                        std::vector<platform::Descriptor> held;

                        for (size_t i = 0; i < BoundedHttpServer::maxConnectionsPerOrigin; ++i)
                            if (auto connection = stranger.connect();
                                connection
                                && test::sendAll (connection.get(), test::requestHead ("/api/join", body.size())
                                                                        + "\r\n" + body.substr (0, body.size() - 1)))
                                held.push_back (std::move (connection));

                        allHeld.count_down();
                        measured.wait();

                        for (const auto& connection : held)
                            test::sendAll (connection.get(), body.substr (body.size() - 1));

                        // Reads on until the connection gives nothing more, so the thread does not
                        // end before its replies have.
                        for (const auto& connection : held)
                            for (std::array<char, 4096> reply {}; ::recv (connection.get(), reply.data(), 16, 0) > 0;)
                                answered += std::string_view (reply.data(), 12) == "HTTP/1.1 400";
                    });

            allHeld.arrive_and_wait();
            state.counters["held MiB"] = statusMiB (process, "VmRSS");
            measured.count_down();
        }

        state.counters["answered"] = answered.load();
        // VmHWM is the highest resident size since the process started, so it also catches a peak
        // that falls between the readings.
        state.counters["peak MiB"] = statusMiB (process, "VmHWM");

        if (state.counters["peak MiB"] > statedPeakMiB)
            state.SetLabel ("above the bound that docs/meeting-server.md states");
    }
}

// One iteration, because the rooms stay full afterwards and a second would not begin with an idle
// server.
BENCHMARK_CAPTURE (worstMemoryOfAServerFilledByStrangers, largestOffers, largestOffer)
    ->Iterations (1)
    ->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (worstMemoryOfAServerFilledByStrangers, smallestCandidates, smallestCandidate)
    ->Iterations (1)
    ->Unit (benchmark::kSecond);
} // namespace
} // namespace corvane
