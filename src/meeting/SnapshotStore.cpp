/*
 * Guards the one shared snapshot with a mutex, so that readers get whole copies and the end of a
 * meeting replaces everything in a single step.
 */
#include "meeting/SnapshotStore.h"

#include "core/Text.h"

namespace corvane
{
SnapshotStore::Snapshot SnapshotStore::copy() const
{
    const std::scoped_lock lock (snapshotLock);
    return snapshot;
}

void SnapshotStore::recordFailure (const juce::String& action, const juce::String& message)
{
    const std::scoped_lock lock (snapshotLock);
    snapshot.stage = utf8 ("Ошибка соединения");
    // Gives, for instance, "WebRTC: " and the message; a later failure replaces an earlier one.
    snapshot.lastError = action + ": " + message;
}

void SnapshotStore::recordEnd (const juce::String& finalStatus, bool failed)
{
    const std::scoped_lock lock (snapshotLock);
    // Resets every field, `active` included. A field added to Snapshot is lost here unless it is
    // copied back below.
    const auto last = std::exchange (snapshot, {});

    snapshot.status = finalStatus;
    snapshot.stage = failed ? utf8 ("Соединение завершено с ошибкой") : utf8 ("Отключено");
    snapshot.route = last.route;
    snapshot.action = last.action;
    snapshot.lastError = last.lastError;
    snapshot.peerDetails = last.peerDetails;
    snapshot.httpStatus = last.httpStatus;
    snapshot.requestMs = last.requestMs;
    snapshot.requestEndUs = last.requestEndUs;
    snapshot.httpRequests = last.httpRequests;
    snapshot.httpFailures = last.httpFailures;
}
} // namespace corvane
