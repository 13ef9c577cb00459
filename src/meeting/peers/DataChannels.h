#pragma once

#include <api/data_channel_interface.h>

/*  The two data channels between every two participants. The side that makes the first offer opens both. */

namespace corvane
{
constexpr auto controlChannelLabel = "corvane-control-v1";
constexpr auto liveChannelLabel = "corvane-live-v1";

/** Ordered and reliable. */
inline webrtc::DataChannelInit makeControlChannelInit()
{
    webrtc::DataChannelInit init;
    init.protocol = "corvane/1";
    return init;
}

/** For notes and clock probes, which are better lost than late. */
inline webrtc::DataChannelInit makeLiveChannelInit()
{
    constexpr int lifetimeMs = 150;

    auto init = makeControlChannelInit();
    init.ordered = false;
    init.maxRetransmitTime = lifetimeMs;
    return init;
}
} // namespace corvane
