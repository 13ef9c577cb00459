#pragma once

#include "core/VideoPicture.h"
#include "meeting/messages/Envelope.h"

#include <memory>
#include <optional>

namespace corvane
{
enum class Channel
{
    control = 0, ///< ordered and reliable
    live = 1     ///< unordered; what is not delivered within 150 ms is given up
};

/** From this round trip on, a partner gets fewer probes and fewer repeats. */
constexpr double distantRttMs = 400.0;

/** All that the messages need of the connection to one participant. */
class PartnerLink
{
public:
    struct State
    {
        bool usable = false; ///< there is a connection, and it has not been given up
        bool connected = false;
        bool muted = false;
        bool cameraOn = false;
        double rttMs = 0.0; ///< 0 until measured
        std::shared_ptr<VideoPicture> picture;
        float audioLevel = 0.0f;
        std::int64_t lastAudioUs = 0;
    };

    virtual ~PartnerLink() = default;

    virtual State state() const = 0;
    virtual bool isOpen (Channel) const = 0;
    /** Nothing while the channel does not exist. */
    virtual std::optional<std::uint64_t> bufferedBytes (Channel) const = 0;

    /** Only for an open channel. False when it refused the message. */
    virtual bool transmit (Channel, const Envelope&) = 0;

    /** The local user silences the participant, or listens again. */
    virtual void setMuted (bool) = 0;

    /** The participant's camera went on or off. Off drops the last picture at once. */
    virtual void setRemoteCameraOn (bool) = 0;
};
} // namespace corvane
