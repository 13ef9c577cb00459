#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace corvane
{
/** Offers, answers and candidates on their way to the meeting server.
    The signalling thread fills it and the meeting thread drains it. */
class SignalOutbox
{
public:
    struct Entry
    {
        std::string to;
        juce::var data;
        std::int64_t messageId = 0; ///< 0 until first posted; the server uses it to drop a repeated post
    };

    static constexpr std::size_t capacity = 256;

    /** Appends, except that an offer or answer overtakes the candidates that have not left yet. False when full. */
    bool enqueueSignalMessage (const std::string& to, const juce::var& data);

    /** The entry to post now, numbered. It stays first, with that number, until it is acknowledged or erased. */
    std::optional<Entry> nextToPost();

    void acknowledge (std::int64_t messageId);
    void eraseQueuedSignals (const std::string& participantId);

    /** True while an offer or an answer waits. */
    bool holdsDescription() const;

    /** Empties it and numbers from 1 again. */
    void reset();

private:
    mutable std::mutex outboxLock;
    std::deque<Entry> entries;
    std::int64_t lastMessageId = 0;
};
} // namespace corvane
