/*
 * Queues signals under one mutex, so that filling and draining may overlap. nextToPost() hands out
 * a copy of the front entry and leaves the entry in place until acknowledge() removes it by
 * number, so a failed post is repeated under the same number. Number 0 marks an entry not yet
 * handed out.
 */
#include "meeting/signalling/SignalOutbox.h"

#include <algorithm>

namespace corvane
{
namespace
{
bool isDescription (const SignalOutbox::Entry& entry)
{
    const auto type = entry.data["type"].toString();
    return type == "offer" || type == "answer";
}

bool isUnsentCandidate (const SignalOutbox::Entry& entry)
{
    return entry.messageId == 0 && entry.data["type"].toString() == "candidate";
}
} // namespace

bool SignalOutbox::enqueueSignalMessage (const std::string& to, const juce::var& data)
{
    const Entry entry { to, data };
    const std::scoped_lock lock (outboxLock);

    if (entries.size() >= capacity)
        return false;

    // If the queue holds candidates numbered 5, 0 and 0, an offer goes in second: the first may be
    // under way and must stay in front. Descriptions keep their own order, and with no unsent
    // candidate the search yields the end.
    entries.insert (isDescription (entry) ? std::ranges::find_if (entries, isUnsentCandidate) : entries.end(), entry);
    return true;
}

std::optional<SignalOutbox::Entry> SignalOutbox::nextToPost()
{
    const std::scoped_lock lock (outboxLock);

    if (entries.empty())
        return std::nullopt;

    if (entries.front().messageId == 0)
        entries.front().messageId = ++lastMessageId;

    return entries.front();
}

void SignalOutbox::acknowledge (std::int64_t messageId)
{
    const std::scoped_lock lock (outboxLock);

    // Its peer may have failed, and taken the entry with it, while the request was under way.
    if (! entries.empty() && entries.front().messageId == messageId)
        entries.pop_front();
}

void SignalOutbox::eraseQueuedSignals (const std::string& participantId)
{
    const std::scoped_lock lock (outboxLock);
    std::erase_if (entries, [&] (const Entry& entry) { return entry.to == participantId; });
}

bool SignalOutbox::holdsDescription() const
{
    const std::scoped_lock lock (outboxLock);
    return std::ranges::any_of (entries, isDescription);
}

void SignalOutbox::reset()
{
    const std::scoped_lock lock (outboxLock);
    entries.clear();
    lastMessageId = 0;
}
} // namespace corvane
