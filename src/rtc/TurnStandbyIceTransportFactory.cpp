/*
 * Builds ICE transports whose channel is given this same object as its controller factory, so that
 * the channel's request for a controller comes back to Create.
 */
#include "rtc/TurnStandbyIceTransportFactory.h"

#include "rtc/TurnStandbyIceController.h"

#include <api/make_ref_counted.h>

namespace corvane
{
rtc::scoped_refptr<webrtc::IceTransportInterface>
TurnStandbyIceTransportFactory::CreateIceTransport (const std::string& transportName, int component,
                                                    webrtc::IceTransportInit init)
{
    // Has to come before init is moved into the channel below.
    init.set_ice_controller_factory (this);

    return rtc::make_ref_counted<webrtc::DefaultIceTransport> (
        cricket::P2PTransportChannel::Create (transportName, component, std::move (init)));
}

std::unique_ptr<cricket::IceControllerInterface>
TurnStandbyIceTransportFactory::Create (const cricket::IceControllerFactoryArgs& args)
{
    return std::make_unique<TurnStandbyIceController> (args);
}
} // namespace corvane
