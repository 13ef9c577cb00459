#pragma once

#include <net/dcsctp/public/dcsctp_socket_factory.h>
#include <net/dcsctp/socket/dcsctp_socket.h>

namespace corvane
{
/** An SCTP socket that never retransmits an unordered message of at most 150 ms lifetime:
    a live note or a clock probe that arrives late is worse than one that is lost. */
class MusicSctpSocket final : public dcsctp::DcSctpSocket
{
public:
    using DcSctpSocket::DcSctpSocket;

    dcsctp::SendStatus Send (dcsctp::DcSctpMessage, const dcsctp::SendOptions&) override;
};

/** Makes MusicSctpSockets whose retransmission timeout stops growing at 3 s,
    so that control messages flow again soon after an outage. */
class MusicSctpSocketFactory final : public dcsctp::DcSctpSocketFactory
{
public:
    std::unique_ptr<dcsctp::DcSctpSocketInterface> Create (absl::string_view logPrefix, dcsctp::DcSctpSocketCallbacks&,
                                                           std::unique_ptr<dcsctp::PacketObserver>,
                                                           const dcsctp::DcSctpOptions&) override;
};
} // namespace corvane
