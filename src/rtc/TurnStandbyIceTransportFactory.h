#pragma once

#include <p2p/base/default_ice_transport_factory.h>
#include <p2p/base/ice_controller_factory_interface.h>

namespace corvane
{
/** Makes ICE transports that are steered by a TurnStandbyIceController.
    One goes into the dependencies of each peer connection that has TURN servers over both UDP and TCP. */
class TurnStandbyIceTransportFactory final : public webrtc::DefaultIceTransportFactory,
                                             public cricket::IceControllerFactoryInterface
{
public:
    rtc::scoped_refptr<webrtc::IceTransportInterface>
    CreateIceTransport (const std::string& transportName, int component, webrtc::IceTransportInit) override;

    std::unique_ptr<cricket::IceControllerInterface> Create (const cricket::IceControllerFactoryArgs&) override;
};
} // namespace corvane
