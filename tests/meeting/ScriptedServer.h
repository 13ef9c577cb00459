#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace corvane::test
{
class LocalWebServer;

/** A meeting server that says what the real one never would. Unless told otherwise it admits everybody, accepts
    everything and holds an empty poll for a moment. */
class ScriptedServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body = "{}";
        bool hangs = false; ///< it never comes
    };

    /** A well-formed id made of one letter. The admitted client is id ('m'). */
    static juce::String id (char letter) { return std::string (32, letter); }

    /** The usual admission with these members changed. */
    static juce::var admission (std::initializer_list<juce::NamedValueSet::NamedValue> changes = {});

    ScriptedServer();
    ~ScriptedServer();

    juce::String url() const;
    juce::String invitation() const { return url() + "/#room=" + id ('r') + "&key=" + id ('k'); }

    /** Answers one request to "/api/<action>", after the replies scripted earlier. */
    void script (const std::string& action, Reply);

    /** Delivers an event, properly numbered. */
    void sendEvent (const juce::String& type, const juce::String& peer, const juce::var& data = {});

    /** Waits until the client has acknowledged every event. */
    [[nodiscard]] bool eventsHandled() const;

    /** The bodies of the requests so far. */
    std::vector<juce::var> requests (const std::string& action) const;

private:
    Reply answer (const std::string& action, const juce::var& body);

    mutable std::mutex lock;
    std::condition_variable changed;
    bool closing = false;
    std::map<std::string, std::deque<Reply>> scripts;
    mutable std::map<std::string, std::vector<juce::var>> received;
    juce::Array<juce::var> events;
    int acknowledged = 0;
    std::unique_ptr<LocalWebServer> web;
};

} // namespace corvane::test
