#include "server/Mailbox.h"

#include "server/Refusal.h"

namespace corvane::server
{
namespace
{
// Clients give up on a reply above 512 KiB, and must get through one well within their lease.
constexpr size_t maxBatchBytes = 256 * 1024;
constexpr size_t maxBatchEvents = 128;

// What an event takes in memory besides its text: the nodes of its tree, its copy of the peer and its place in the
// queue. For the smallest signal that is ten times its text, so the text alone would let a room hold ten times its
// allowance.
constexpr size_t entryOverheadBytes = 1280;
} // namespace

void Mailbox::add (const char* type, const std::string& peer, nlohmann::json data)
{
    nlohmann::json event { { "sequence", lastSequence + 1 }, { "type", type }, { "peer", peer } };

    if (! data.is_null())
        event["data"] = std::move (data);

    const auto bytes = event.dump().size() + entryOverheadBytes;
    entries.push_back ({ ++lastSequence, peer, std::move (event), bytes });
    bytesWaiting += bytes;
}

void Mailbox::acknowledge (int64_t sequence)
{
    refuseUnless (sequence <= lastSequence, Status::badRequest, "no such event");

    while (! entries.empty() && entries.front().sequence <= sequence)
    {
        bytesWaiting -= entries.front().bytes;
        entries.pop_front();
    }
}

nlohmann::json Mailbox::nextBatch() const
{
    auto batch = nlohmann::json::array();
    size_t bytes = 0;

    for (const auto& entry : entries)
    {
        bytes += entry.bytes;

        if (bytes > maxBatchBytes || batch.size() == maxBatchEvents)
            break;

        batch.push_back (entry.event);
    }

    return batch;
}

size_t Mailbox::waitingBytesFrom (const std::string& peer) const
{
    size_t bytes = 0;

    for (const auto& entry : entries)
        bytes += entry.peer == peer ? entry.bytes : 0;

    return bytes;
}
} // namespace corvane::server
