#pragma once

#include <api/jsep.h>
#include <api/set_local_description_observer_interface.h>
#include <api/set_remote_description_observer_interface.h>

#include <functional>
#include <memory>

/*  libwebrtc's three observer interfaces of the offer/answer exchange, as functions. Each is called once, on the
    signalling thread. */

namespace corvane
{
/** Hands over the created description, or null when there is none. */
class CreatedDescription : public webrtc::CreateSessionDescriptionObserver
{
public:
    using Description = std::unique_ptr<webrtc::SessionDescriptionInterface>;

    explicit CreatedDescription (std::function<void (Description)> completion) : done (std::move (completion)) {}

    void OnSuccess (webrtc::SessionDescriptionInterface* description) override { done (Description (description)); }
    void OnFailure (webrtc::RTCError) override { done (nullptr); }

private:
    const std::function<void (Description)> done;
};

/** Tells whether the local description was applied. */
class SetDescription : public webrtc::SetLocalDescriptionObserverInterface
{
public:
    explicit SetDescription (std::function<void (bool)> completion) : done (std::move (completion)) {}

    void OnSetLocalDescriptionComplete (webrtc::RTCError error) override { done (error.ok()); }

private:
    const std::function<void (bool)> done;
};

/** Tells whether the remote description was applied. */
class RemoteDescription : public webrtc::SetRemoteDescriptionObserverInterface
{
public:
    explicit RemoteDescription (std::function<void (bool)> completion) : done (std::move (completion)) {}

    void OnSetRemoteDescriptionComplete (webrtc::RTCError error) override { done (error.ok()); }

private:
    const std::function<void (bool)> done;
};
} // namespace corvane
