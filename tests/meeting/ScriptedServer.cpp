/*
 * Runs an HTTP server for tests that answers POST requests below "/api/" from queued replies, and
 * otherwise with an admission, an empty object or the events still due. Requests meet the test's
 * own calls in answer(), where one mutex guards scripts, recorded bodies and events. One condition
 * variable wakes waiting requests, for a new event as well as for shutdown.
 */
#include "meeting/ScriptedServer.h"

#include "core/Json.h"
#include "support/LocalWebServer.h"

namespace corvane::test
{

juce::var ScriptedServer::admission (std::initializer_list<juce::NamedValueSet::NamedValue> changes)
{
    auto reply = makeJsonObject ({ { "room", id ('r') },
                                   { "participant", id ('m') },
                                   { "token", id ('t') },
                                   { "host", id ('s') },
                                   { "leaseMs", 15000 } });

    for (const auto& change : changes)
        reply.getDynamicObject()->setProperty (change.name, change.value);

    return reply;
}

ScriptedServer::ScriptedServer()
{
    const auto serve = [this] (const httplib::Request& request, httplib::Response& response)
    {
        juce::var body;
        parseJsonBytes (request.body, body, 16);
        const auto reply = answer (request.matches[1], body);
        response.status = reply.status;
        response.set_content (reply.body, "application/json");
    };

    web = std::make_unique<LocalWebServer> ([&] (httplib::Server& server)
                                            { server.set_tcp_nodelay (true).Post ("/api/(.*)", serve); });
}

ScriptedServer::~ScriptedServer()
{
    {
        // The flag changes under the lock so that a request held in answer() cannot miss it
        // between testing its condition and going to sleep.
        const std::scoped_lock guard (lock);
        closing = true;
    }

    changed.notify_all();
    web.reset();
}

juce::String ScriptedServer::url() const
{
    return web->url();
}

ScriptedServer::Reply ScriptedServer::answer (const std::string& action, const juce::var& body)
{
    std::unique_lock guard (lock);
    received[action].push_back (body);

    if (auto& waiting = scripts[action]; ! waiting.empty())
    {
        // The reply is copied and removed before the wait, which gives up the lock and lets other
        // calls change this queue.
        const auto reply = waiting.front();
        waiting.pop_front();
        changed.wait (guard, [&] { return closing || ! reply.hangs; });
        return reply;
    }

    if (action == "create" || action == "join")
        return { 200, toJson (admission()).toStdString() };

    if (action != "poll")
        return {};

    // Sequences start at 1 without gaps, so "after" is also the number of events to skip: with
    // three events and after = 2, just number 3 is sent.
    acknowledged = body["after"];
    changed.wait_for (guard, 50ms, [&] { return events.size() > acknowledged; });

    auto fresh = events;
    fresh.removeRange (0, acknowledged);
    return { 200, toJson (makeJsonObject ({ { "leaseMs", 15000 }, { "events", fresh } })).toStdString() };
}

void ScriptedServer::script (const std::string& action, Reply reply)
{
    const std::scoped_lock guard (lock);
    scripts[action].push_back (std::move (reply));
}

void ScriptedServer::sendEvent (const juce::String& type, const juce::String& peer, const juce::var& data)
{
    const std::scoped_lock guard (lock);
    events.add (
        makeJsonObject ({ { "sequence", events.size() + 1 }, { "type", type }, { "peer", peer }, { "data", data } }));
    changed.notify_all();
}

bool ScriptedServer::eventsHandled() const
{
    return waitUntil (
        [this]
        {
            const std::scoped_lock guard (lock);
            return acknowledged == events.size();
        });
}

std::vector<juce::var> ScriptedServer::requests (const std::string& action) const
{
    const std::scoped_lock guard (lock);
    // An action not requested yet gets an empty entry here, which is why the map is mutable.
    return received[action];
}

} // namespace corvane::test
