#pragma once

#include "Input.h"
#include "core/Json.h"
#include "meeting/peers/Peer.h"

namespace corvane::fuzz
{

/** An admitted client with its camera on, minus the meeting thread: the target stands where the server would.
    It reaches into the session, which is why the targets are compiled without access control. */
class Client
{
public:
    using Runtime = MeetingSession::Impl::Runtime;

    explicit Client (char letter) : id (32, letter)
    {
        requirePrivateNetwork();

        bridge.deviceRate = MeetingAudioBridge::meetingRate;
        bridge.deviceBlockSize = framesPerBlock;
        bridge.leaseDeadlineNs = std::numeric_limits<std::int64_t>::max();
        bridge.active = bridge.live = true;
        impl.settings = { .invite = { .server = "http://127.0.0.1" }, .name = "Anna", .role = "student" };
        runtime.emplace (impl, makeJsonObject ({ { "participant", juce::String (id) } }));
    }

    void handleEvent (const juce::var& event)
    {
        runtime->call ([&] { runtime->handleEvent (event); });
    }

    /** The next offer, answer or candidate that it wants to send. */
    std::optional<juce::var> takeSignal()
    {
        const auto entry = impl.signalling.outbox.nextToPost();

        if (! entry)
            return std::nullopt;

        impl.signalling.outbox.acknowledge (entry->messageId);
        return entry->data;
    }

    /** Runs the task for each connection that has not failed, and counts how often it returns true. */
    int forPeers (const std::function<bool (Runtime::Peer&)>& task)
    {
        int count = 0;
        runtime->call (
            [&]
            {
                for (const auto& [peerId, peer] : runtime->peers)
                    count += peer->isUsable() && task (*peer);
            });
        return count;
    }

    /** True while an offer or an answer is in the making. */
    bool isBusy()
    {
        return forPeers (
            [] (auto& peer) {
                return peer.offerPending
                       || peer.connection->signaling_state() == PeerStatus::SignalingState::kHaveRemoteOffer;
            });
    }

    /** Gives it 10 ms of sound and a picture to send. */
    void play()
    {
        bridge.beginBlock (steadyNowNs());

        for (int i = 0; i < framesPerBlock; ++i)
        {
            bridge.send (float (i % 48) / 100.0f, 0.0f);
            bridge.receive();
        }

        impl.cameraFrame = std::make_shared<VideoPicture> (
            VideoPicture { 64, 48, steadyNowUs(), std::vector<std::uint8_t> (64 * 48 * 3) });
    }

    void dropPeers()
    {
        runtime->call (
            [this]
            {
                while (! runtime->peers.empty())
                    runtime->removePeer (std::string (runtime->peers.begin()->first));
            });

        impl.signalling.outbox.reset();
    }

    static constexpr int framesPerBlock = 480;

    const std::string id;
    MeetingAudioBridge bridge;
    MeetingSession::Impl impl { bridge };
    std::optional<Runtime> runtime;
};

} // namespace corvane::fuzz
