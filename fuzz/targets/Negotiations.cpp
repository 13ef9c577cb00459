// Two real clients negotiate, and a forger between them alters and replays what they signal.
// With SHOW_SIGNALS in the environment, what is delivered is printed.

#include "Client.h"
#include "SdpForger.h"
#include "meeting/peers/SafeDescription.h"

#include <iostream>

using namespace corvane;
using namespace corvane::fuzz;
using namespace std::chrono_literals;

namespace
{

class Exchange
{
public:
    Exchange (std::array<Client, 2>& both, FuzzedDataProvider& script) : clients (both), input (script) {}

    void run()
    {
        const auto first = input.ConsumeBool();

        for (const auto side : { first, ! first })
        {
            clients[side].handleEvent (eventFrom (! side, "signal", {}));
            clients[side].forPeers ([this] (auto& peer)
                                    { return input.ConsumeIntegralInRange (0, 3) && peer.attachCamera(); });
        }

        clients[first].handleEvent (eventFrom (! first, "peer-joined", {}));
        relay();

        for (auto steps = input.ConsumeIntegralInRange (0, 4); steps > 0; --steps)
        {
            step (input.ConsumeBool());
            relay();
        }

        play();

        for (auto& client : clients)
            client.dropPeers();
    }

private:
    void step (bool side)
    {
        const auto choice = input.ConsumeIntegralInRange (0, 23);

        if (choice == 23)
            play();
        else if (choice >= 14 && ! descriptions.empty())
            deliver (side, descriptions[input.ConsumeIntegralInRange<std::size_t> (0, descriptions.size() - 1)]);
        else
            clients[side].forPeers (
                [&] (auto& peer) { return (choice < 4 || peer.attachCamera()) && peer.makeOffer (choice % 4 == 3); });
    }

    /** Long enough to connect, open the channels, add the cameras and send a few packets of each kind. */
    void play()
    {
        const auto any = [] (auto&) { return true; };

        for (int block = 0; block < 20 && clients[0].forPeers (any) && clients[1].forPeers (any); ++block)
        {
            for (auto& client : clients)
                client.play();

            std::this_thread::sleep_for (10ms);
            relay();
        }

        for (auto& client : clients)
            client.runtime->call ([&] { client.runtime->collectStats(); });
    }

    void relay()
    {
        for (auto busy = true; std::exchange (busy, false);)
        {
            for (const auto side : { false, true })
            {
                busy |= clients[side].isBusy();

                for (; const auto signal = clients[side].takeSignal(); busy = true)
                {
                    if (signal->hasProperty ("sdp"))
                        descriptions.push_back (*signal);

                    deliver (! side, *signal);
                }
            }

            std::this_thread::sleep_for (500us);
        }
    }

    void deliver (bool side, const juce::var& genuine)
    {
        const auto forged = genuine.clone();

        if (genuine.hasProperty ("sdp"))
            forged.getDynamicObject()->setProperty ("sdp", forgeAdmissible (genuine["sdp"].toString().toStdString()));
        else
            forged.getDynamicObject()->setProperty (
                "candidate", juce::String (forgeCandidate (genuine["candidate"].toString().toStdString(), input)));

        if (std::getenv ("SHOW_SIGNALS") != nullptr)
            std::cerr << "To " << side << ": " << toJson (forged) << "\nWas: " << toJson (genuine) << std::endl;

        clients[side].handleEvent (eventFrom (! side, "signal", forged));
    }

    /** Reading a description is far cheaper than setting up the connection that its refusal would end. */
    juce::String forgeAdmissible (const std::string& genuine)
    {
        while (input.remaining_bytes() > 0)
        {
            const auto sdp = forgeDescription (genuine, input);
            const auto read = webrtc::CreateSessionDescription (webrtc::SdpType::kOffer, sdp);

            if (read != nullptr && isSafeToApply (*read->description()))
                return sdp;
        }

        return genuine;
    }

    juce::var eventFrom (bool side, const char* type, const juce::var& data) const
    {
        return makeJsonObject ({ { "type", type }, { "peer", juce::String (clients[side].id) }, { "data", data } });
    }

    std::array<Client, 2>& clients;
    FuzzedDataProvider& input;
    std::vector<juce::var> descriptions;
};

} // namespace

int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static std::array clients { Client ('a'), Client ('b') };

    // libwebrtc has no counters to steer by, so the inputs would stay near the first few. Taken as the seed of the
    // script, every mutation is a new one.
    std::vector<std::uint8_t> script (4096);
    juce::Random (juce::int64 (std::hash<std::string_view>() (asText (data, size))))
        .fillBitsRandomly (script.data(), script.size());

    FuzzedDataProvider input (script.data(), script.size());
    Exchange (clients, input).run();
    return 0;
}
