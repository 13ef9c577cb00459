/*
 * Drives one running Corvane through its window, as a user would, with a virtual card as its sound
 * device. Clicks and keys go in, while invitations, settings and diagnostics logs are read back.
 * Since a click gives no answer, `host` and `join` wait for a visible effect and throw when it
 * fails to appear.
 */
#include "Participant.h"

#include <thread>

namespace corvane::test
{
namespace
{
constexpr Spot::Point metronomeButton { 654, 131 };
// Clicked in this order, each one opening what the next one needs.
constexpr Spot::Point metronomePanelMenu[] { { 178, 12 }, { 300, 147 }, { 560, 279 } };

// Menus are windows of their own, which take a moment to appear.
constexpr auto popUpTime = 400ms;
} // namespace

// The card is the first member, so its JACK clients exist under these names before the program
// that is to use them starts.
Participant::Participant (const VirtualDisplay& display, const std::string& name, const std::string& serverUrl)
    : card (name),
      person (display, { { "server", serverUrl },
                         { "displayName", name },
                         { "driver", "JACK" },
                         { "input", card.microphoneName },
                         { "output", card.headphonesName },
                         { "voiceChannel", "2" },
                         { "instrumentChannel", "1" } })
{
    person.start();
}

juce::String Participant::host()
{
    const auto server = person.setting ("server");
    juce::String invitation;
    person.click (Spot::createMeeting);

    // The field is polled until it holds an address on our server, since it need not be filled at
    // once after the click.
    if (! waitUntil ([&] { return (invitation = person.readField (Spot::invitationField)).startsWith (server); }))
        throw std::runtime_error ("no meeting was created");

    return invitation;
}

Frame Participant::join (const juce::String& invitation)
{
    runProgram (person.command (builtProgram ("Corvane"), { invitation.toStdString() }));
    person.click (Spot::invitationField);
    person.waitUntilIdle();

    // Taken before the key press, after the window has come to rest, so that the measured time
    // covers the joining and not the filling in of the invitation.
    const auto pressed = card.now();
    person.pressKey ("Return");

    if (! waitUntil ([this] { return ! person.meetingLogs().isEmpty(); }))
        throw std::runtime_error ("joining did not begin");

    return pressed;
}

void Participant::toggleMetronome()
{
    // The panel has to be opened once; after that the button stays within reach and one click is
    // enough.
    if (! std::exchange (showsMetronome, true))
        for (const auto spot : metronomePanelMenu)
        {
            person.click (spot);
            std::this_thread::sleep_for (popUpTime);
        }

    person.click (metronomeButton);
}

double Participant::packetWaitMs() const
{
    // Running totals, written every two seconds.
    constexpr auto waited = "jitterBufferDelaySeconds", emitted = "jitterBufferEmittedCount";
    constexpr int recordsApart = 2;
    juce::Array<juce::var> totals;

    // Lines without the counter are skipped before the costlier parsing.
    for (const auto& line : juce::StringArray::fromLines (person.meetingLogs().getFirst().loadFileAsString()))
        if (line.contains (emitted))
            if (const auto fields = juce::JSON::parse (line)["fields"]; fields["media"] == "audio")
                totals.add (fields);

    // Growth is taken between the last record and the second before it, so three are needed.
    if (totals.size() <= recordsApart)
        throw std::runtime_error ("the diagnostics log says nothing of the jitter buffer");

    const auto growth = [&] (const char* field)
    { return double (totals.getLast()[field]) - double (totals[totals.size() - 1 - recordsApart][field]); };

    // Both totals grow over about four seconds. If the waiting grows by 3840 s over 192000
    // samples, each waited 20 ms.
    return 1000.0 * growth (waited) / growth (emitted);
}

} // namespace corvane::test
