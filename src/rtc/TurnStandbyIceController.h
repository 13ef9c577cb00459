#pragma once

#include <p2p/base/basic_ice_controller.h>

#include <optional>

namespace corvane
{
/** Keeps a way through TURN over TCP ready while a call runs through TURN over UDP, so that a network which starts
    to drop UDP costs a fraction of a second of sound rather than several.

    While a UDP relay is selected it keeps up to two TCP relay pairs from being pruned, pings one of them just before
    the UDP relay would stop receiving, and shortens the wait before switching to it. Every other decision is
    libwebrtc's. Network thread only; times are milliseconds of libwebrtc's clock, 0 meaning never. */
class TurnStandbyIceController final : public cricket::BasicIceController
{
public:
    using Connection = cricket::Connection;

    explicit TurnStandbyIceController (const cricket::IceControllerFactoryArgs&);

    void SetIceConfig (const cricket::IceConfig&) override;
    void SetSelectedConnection (const Connection*) override;
    void OnConnectionDestroyed (const Connection*) override;
    PingResult SelectConnectionToPing (int64_t lastPingSentMs) override;
    SwitchResult ShouldSwitchConnection (cricket::IceSwitchReason, const Connection*) override;
    SwitchResult SortAndSwitchConnection (cricket::IceSwitchReason) override;
    std::vector<const Connection*> PruneConnections() override;

private:
    /** The ping sent to a standby because the selected pair had gone quiet. */
    struct Probe
    {
        const Connection* standby = nullptr;
        int64_t sentMs = 0;
        int64_t selectedLastReceivedMs = 0;
    };

    void changeSelection (const Connection*);

    bool isUdpRelaySelected() const;
    bool isUdpRelayLost() const;
    bool isTcpStandby (const Connection*) const;
    bool isRecentlyResponsive (const Connection*, int64_t nowMs) const;
    bool wantsStandbys() const;
    const Connection* findStandby (bool mustBeResponsive, int64_t nowMs) const;
    const Connection* findStandbyToRevive (int64_t nowMs) const;

    PingResult pingWhileReceiving (const PingResult& usual, int64_t nowMs);
    void hastenRecheck (SwitchResult&, int64_t switchAtMs, int64_t nowMs);

    cricket::IceConfig config;
    const absl::optional<int> maxOutstandingPings;

    const Connection* selected = nullptr;
    int64_t selectedSinceMs = 0;
    std::optional<int> abandonedUdpGeneration; // of the last UDP relay that carried the call for a while
    Probe probe;
    int64_t nextRecheckMs = 0;
};
} // namespace corvane
