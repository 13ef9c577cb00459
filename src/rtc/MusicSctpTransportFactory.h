#pragma once

#include <media/sctp/sctp_transport_factory.h>

namespace corvane
{
/** Makes the transport under the data channels: libwebrtc's own, running on a MusicSctpSocket. */
class MusicSctpTransportFactory final : public cricket::SctpTransportFactory
{
public:
    /** The thread must outlive the factory and its transports. */
    explicit MusicSctpTransportFactory (rtc::Thread* networkThread);

    std::unique_ptr<cricket::SctpTransportInternal> CreateSctpTransport (rtc::PacketTransportInternal*) override;

private:
    rtc::Thread* const networkThread;
};
} // namespace corvane
