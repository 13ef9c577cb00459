/*
 * Turns a meeting snapshot into texts for the connection line, its tooltip, the metronome line and
 * the diagnostic report. All functions work on the snapshot they are given and never ask the
 * session, so texts made from one snapshot agree with each other. Participants are looked up by id
 * through findParticipant, and figures that have not been measured are replaced by words.
 */
#include "main/status/MeetingTexts.h"

#include "core/Text.h"

namespace corvane
{
namespace
{

using juce::String;
using Snapshot = MeetingSession::Snapshot;

// Accepts null and gives an empty text, so a result of findParticipant can be passed straight in.
String nameOf (const MeetingSession::Participant* person)
{
    if (person == nullptr)
        return {};

    return person->self ? utf8 ("вы") : person->name;
}

} // namespace

// The result points into the snapshot's own list, so it must not outlive the snapshot or a change
// to that list.
const MeetingSession::Participant* findParticipant (const Snapshot& snapshot, const String& id)
{
    const auto found = std::ranges::find (snapshot.participants, id, &MeetingSession::Participant::id);
    // An empty id means nobody and finds no one, even if a participant's id were empty too.
    return id.isNotEmpty() && found != snapshot.participants.end() ? &*found : nullptr;
}

String connectionText (const Snapshot& snapshot)
{
    // Without a peer there is no route or round trip to show, so the session's status text stands
    // alone.
    if (snapshot.connectedPeers <= 0)
        return snapshot.status;

    return utf8 ("Подключено: ") + String (snapshot.connectedPeers) + utf8 (" · ") + snapshot.route + utf8 (" · RTT ")
           + formatGeneral (snapshot.rttMs) + " ms";
}

String connectionTooltip (const Snapshot& snapshot)
{
    auto text = snapshot.stage + "\n" + snapshot.action + "\n" + snapshot.lastError + "\nRTP audio: ";

    if (snapshot.receptionAvailable)
        text << "rx " << String (snapshot.packetsReceived) << "; lost " << String (snapshot.packetsLost) << "; jitter "
             << formatFixed (snapshot.jitterMs, 2) << " ms; PLC samples " << String (snapshot.concealedSamples);
    else
        text << utf8 ("статистика пока недоступна");

    return text + utf8 ("\nПодробности: кнопка «Диагностика».");
}

// The checks run from what blocks the shared metronome to what it is doing. Outside a live meeting
// the metronome is local, and the fields of the shared one are not consulted.
String metronomeStatusText (const Snapshot& snapshot)
{
    if (! snapshot.live)
        return utf8 ("Локальный метроном");

    if (! snapshot.starterKnown)
        return utf8 ("Обновите организатора");

    if (! snapshot.clockReady)
        return utf8 ("Синхронизация часов…");

    // A newer state is waiting to take effect: with pending at 8 and current at 7 this line shows,
    // and once both are 8 the checks go on. Snapshot::canSendMetronome refuses new commands on the
    // same condition.
    if (snapshot.pending.revision > snapshot.current.revision)
        return utf8 ("Ожидание такта…");

    // With no performer chosen, or one who is no longer in the list, the lookup gives null and the
    // starter is shown instead.
    if (const auto* performer = findParticipant (snapshot, snapshot.rhythmPerformer))
        return utf8 ("Проверка ритма · ") + nameOf (performer);

    if (snapshot.current.playing)
        return utf8 ("Запустил: ") + nameOf (findParticipant (snapshot, snapshot.starterId));

    return utf8 ("Общий метроном остановлен");
}

String describeConnection (const Snapshot& snapshot, bool relayOnly)
{
    const auto connected = snapshot.connectedPeers > 0;
    String text;

    text << utf8 ("\nЭтап: ") << snapshot.stage;
    text << utf8 ("\nДействие: ") << snapshot.action;
    // A status below 1 means that no HTTP response has come, so words replace the number.
    text << utf8 ("\nПоследний HTTP-код: ")
         << (snapshot.httpStatus >= 1 ? String (snapshot.httpStatus) : utf8 ("ответ не получен"));
    text << utf8 ("\nПоследняя ошибка соединения: ") << textOr (snapshot.lastError, "не зафиксирована");
    text << utf8 ("\nМаршрут: ") << textOr (snapshot.route, "ещё не выбран");
    text << utf8 ("\nРежим ICE: ") << utf8 (relayOnly ? "только TURN" : "авто Direct/TURN");
    text << utf8 ("\nУчастников подключено: ") << snapshot.connectedPeers << "/" << String (snapshot.peerCount);
    // The round trip is printed only while a peer is connected. Otherwise the stored number could
    // pass for a measurement.
    text << "\nRTT: " << (connected ? formatFixed (snapshot.rttMs, 1) + " ms" : utf8 ("ещё не измерен"));
    return text + "\n" + snapshot.peerDetails;
}

// The two halves are independent. Without reception figures the RTP line is left out, while
// missing NetEq figures are announced in words.
String describeReception (const Snapshot& snapshot)
{
    String text;

    if (snapshot.receptionAvailable)
        text << "\nRTP: rx=" << String (snapshot.packetsReceived) << "; lost=" << String (snapshot.packetsLost)
             << "; jitter=" << formatFixed (snapshot.jitterMs, 2) << " ms; PLC=" << String (snapshot.concealedSamples);

    if (! snapshot.stretchAvailable)
        return text + utf8 ("\nNetEq: статистика изменения длительности пока недоступна");

    return text + "\nNetEq: inserted samples=" + String (snapshot.insertedSamples)
           + "; removed samples=" + String (snapshot.removedSamples);
}

} // namespace corvane
