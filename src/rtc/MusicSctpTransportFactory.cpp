/*
 * Builds each data-channel transport on the factory's one network thread, with the real-time clock
 * and a new MusicSctpSocketFactory of its own, which the transport owns and gets its sockets from.
 */
#include "rtc/MusicSctpTransportFactory.h"

#include "rtc/MusicSctpSocket.h"

#include <media/sctp/dcsctp_transport.h>

namespace corvane
{
MusicSctpTransportFactory::MusicSctpTransportFactory (rtc::Thread* thread)
    : SctpTransportFactory (thread), networkThread (thread)
{
}

std::unique_ptr<cricket::SctpTransportInternal>
MusicSctpTransportFactory::CreateSctpTransport (rtc::PacketTransportInternal* dtlsTransport)
{
    return std::make_unique<webrtc::DcSctpTransport> (networkThread, dtlsTransport, webrtc::Clock::GetRealTimeClock(),
                                                      std::make_unique<MusicSctpSocketFactory>());
}
} // namespace corvane
