#pragma once

#include "platform/Installation.h"
#include "update/UpdateManifest.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace corvane
{

/** Finds a newer release, downloads its installer and proves that it is the one that was signed. It runs nothing.

    The work happens on a thread of its own, one request at a time; the outcome is read by polling `state`.
    Any thread may call anything. Destroying it cancels what is running. */
class UpdateController
{
public:
    using Config = UpdateConfig;

    enum class State
    {
        idle = 0,
        checking = 1,
        upToDate = 2,
        available = 3,
        downloading = 4,
        ready = 5,
        cancelled = 6,
        failed = 7
    };

    struct Status
    {
        bool isWorking() const { return state == State::checking || state == State::downloading; }

        State state = State::idle;
        juce::String message; ///< in English
        juce::String version, notes;
        int buildNumber = 0;
        juce::File installer; ///< only when ready
        double progress = 0.0;
        std::int64_t size = 0;
    };

    /** Takes a body piece by piece, and returns false to refuse the rest. */
    using Sink = std::function<bool (std::string_view piece)>;

    /** Fetches a URL in the network's place. True when the sink has taken the whole body. */
    using Transport = std::function<bool (const juce::String& url, const Sink&, std::stop_token cancelled)>;

    explicit UpdateController (Config, Transport = {});
    ~UpdateController();

    /** Both are refused while a request is being worked on, and a download unless a release is available. */
    bool check();
    bool download();

    void cancel();
    Status state() const;

    /** Verifies the downloaded installer once more, which blocks while it is read. Empty on failure, with the reason. */
    std::optional<platform::HeldFile> verifiedInstaller (juce::String& error) const;

private:
    class Impl;
    const std::unique_ptr<Impl> impl;
};

} // namespace corvane
