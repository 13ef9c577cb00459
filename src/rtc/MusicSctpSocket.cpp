/*
 * Adjusts dcSCTP in two places: the factory caps the retransmission timeouts when a socket is
 * created, and Send() stops short-lived messages from being repeated.
 */
#include "rtc/MusicSctpSocket.h"

#include <algorithm>

namespace corvane
{
namespace
{
constexpr dcsctp::DurationMs maxRetransmissionTimeout { 3000 };
constexpr dcsctp::DurationMs maxLiveLifetime { 150 };

bool isLiveMessage (const dcsctp::SendOptions& options)
{
    // An unordered message with a lifetime of 100 ms qualifies; one of 200 ms, an ordered one or
    // one without a lifetime does not.
    return options.unordered && options.lifetime && **options.lifetime > 0 && *options.lifetime <= maxLiveLifetime;
}
} // namespace

dcsctp::SendStatus MusicSctpSocket::Send (dcsctp::DcSctpMessage message, const dcsctp::SendOptions& requested)
{
    auto sendOptions = requested;

    if (isLiveMessage (sendOptions) && ! sendOptions.max_retransmissions)
        sendOptions.max_retransmissions = 0;

    return DcSctpSocket::Send (std::move (message), sendOptions);
}

std::unique_ptr<dcsctp::DcSctpSocketInterface>
MusicSctpSocketFactory::Create (absl::string_view logPrefix, dcsctp::DcSctpSocketCallbacks& callbacks,
                                std::unique_ptr<dcsctp::PacketObserver> observer,
                                const dcsctp::DcSctpOptions& requested)
{
    auto options = requested;
    // The order matters: std::clamp needs a minimum no greater than its maximum. A maximum of
    // 60000 becomes 3000, and an initial value of 5000 then drops to 3000 too.
    options.rto_max = std::min (options.rto_max, maxRetransmissionTimeout);
    options.rto_min = std::min (options.rto_min, options.rto_max);
    options.rto_initial = std::clamp (options.rto_initial, options.rto_min, options.rto_max);

    return std::make_unique<MusicSctpSocket> (logPrefix, callbacks, std::move (observer), options);
}
} // namespace corvane
