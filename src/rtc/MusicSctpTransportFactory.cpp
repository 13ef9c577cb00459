#include "rtc/MusicSctpTransportFactory.h"

#include "rtc/MusicSctpSocket.h"

#include <media/sctp/dcsctp_transport.h>

namespace corvane
{
namespace
{
class MusicSctpTransport final : public webrtc::DcSctpTransport
{
public:
    using DcSctpTransport::DcSctpTransport;

    // The size comes straight from the peer's session description, and libwebrtc aborts on a negative one.
    bool Start (int localPort, int remotePort, int maxMessageSize) override
    {
        return maxMessageSize > 0 && DcSctpTransport::Start (localPort, remotePort, maxMessageSize);
    }
};
} // namespace

MusicSctpTransportFactory::MusicSctpTransportFactory (rtc::Thread* thread)
    : SctpTransportFactory (thread), networkThread (thread)
{
}

std::unique_ptr<cricket::SctpTransportInternal>
MusicSctpTransportFactory::CreateSctpTransport (rtc::PacketTransportInternal* dtlsTransport)
{
    return std::make_unique<MusicSctpTransport> (networkThread, dtlsTransport, webrtc::Clock::GetRealTimeClock(),
                                                 std::make_unique<MusicSctpSocketFactory>());
}
} // namespace corvane
