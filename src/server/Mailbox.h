#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <string>

namespace corvane::server
{
/** One member's events, numbered from 1 without gaps and kept until the member acknowledges them. */
class Mailbox
{
public:
    /** `data` is the payload of a "signal" event; other events have none. */
    void add (const char* type, const std::string& peer, nlohmann::json data = nullptr);

    /** Forgets the events up to and including this one. Refuses a number that was never given out. */
    void acknowledge (int64_t sequence);

    /** The oldest events, as many as a client is sure to accept in one reply. */
    nlohmann::json nextBatch() const;

    bool isEmpty() const { return entries.empty(); }

    /** What everything that waits takes in memory, or the events about one peer: their text and their bookkeeping. */
    size_t waitingBytes() const { return bytesWaiting; }
    size_t waitingBytesFrom (const std::string& peer) const;

private:
    struct Entry
    {
        int64_t sequence;
        std::string peer;
        nlohmann::json event;
        size_t bytes;
    };

    std::deque<Entry> entries;
    int64_t lastSequence = 0;
    size_t bytesWaiting = 0;
};
} // namespace corvane::server
