/*
 * Decides whose notes appear on the piano next to the user's own, and names the chords of both.
 * refreshPartnerKeys() first brings the partner list up to date, then lets the choice follow
 * whoever plays, and only then selects the box item and passes the notes on. The choice is kept as
 * an id, with an empty id for nobody, and the order of the ids matches the order of the box items.
 */
#include "core/Text.h"
#include "main/MainComponent.h"
#include "main/status/MeetingTexts.h"
#include "ui/keyboard/ChordNames.h"

namespace corvane
{
namespace
{

bool isPlaying (const MeetingSession::Participant& person)
{
    return ! person.self && person.displayNotes != MeetingSession::Participant::Notes {};
}

/** The partner stays for as long as they play, or as long as nobody else does. */
juce::String followPlayer (const MeetingSession::Snapshot& snapshot, const juce::String& partnerId)
{
    if (const auto* partner = findParticipant (snapshot, partnerId); partner != nullptr && isPlaying (*partner))
        return partnerId;

    // With nobody playing the present id is returned, so the choice does not jump in a pause.
    const auto player = std::ranges::find_if (snapshot.participants, isPlaying);
    return player != snapshot.participants.end() ? player->id : partnerId;
}

} // namespace

void MainComponent::listPartners()
{
    // The empty id in front stands for the user's own keys. It makes position 0 item 1 of the box,
    // and the first partner item 2.
    juce::StringArray ids { juce::String() }, names { utf8 ("Свои клавиши") };

    for (const auto& person : meetingSnapshot.participants)
    {
        if (! person.self)
        {
            ids.add (person.id);
            names.add (person.name);
        }
    }

    auto& box = keyboard.partnerBox;

    // std::exchange returns the old ids, so the box is rebuilt only when someone came, left or
    // changed place. Changed names are handled by the loop below.
    if (std::exchange (partnerIds, ids) != ids)
    {
        box.clear (juce::dontSendNotification);
        box.addItemList (names, 1);
    }

    for (auto index = 0; index < box.getNumItems(); ++index)
        box.changeItemText (index + 1, names[index]);

    // A partner who has left falls back to the empty id, which is always in the list.
    if (! ids.contains (partnerId))
        partnerId.clear();
}

void MainComponent::refreshPartnerKeys()
{
    listPartners();

    if (keyboard.followToggle.getToggleState())
        partnerId = followPlayer (meetingSnapshot, partnerId);

    // By id and not by index, which would keep showing a renamed partner's old name.
    keyboard.partnerBox.setSelectedId (partnerIds.indexOf (partnerId) + 1, juce::dontSendNotification);

    const auto* partner = findParticipant (meetingSnapshot, partnerId);
    const auto partnerNotes = partner != nullptr ? partner->displayNotes : MeetingSession::Participant::Notes {};

    // Repaints only if the partner's notes differ from those already on the piano.
    if (std::exchange (piano.partnerNotes, partnerNotes) != partnerNotes)
        piano.repaint();

    constexpr auto readAttempts = 3;

    // The read can fail after its three attempts; the legend then keeps its last text until the
    // next refresh.
    if (const auto ownNotes = audioEngine.bridge.heldVelocity.tryLoad (readAttempts))
    {
        auto legend = utf8 ("Вы: ") + chordName (*ownNotes);

        if (partner != nullptr)
            legend << "  |  " << partner->name << ": " << chordName (partner->heldNotes);

        keyboard.keysLegendLabel.setText (legend, juce::dontSendNotification);
    }
}

} // namespace corvane
