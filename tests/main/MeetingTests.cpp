/*
 * Runs whole meetings on the Meetings fixture: links, failed and doubled attempts, the camera, the
 * metronome and the sound of another application. The tests act through the window's commands and
 * controls and then look at the window, the stored settings, the logs or the guest's snapshot.
 * Network, audio and logs work on in the background, so most results are polled with waitUntil()
 * and not read at once.
 */
#include "MeetingFixture.h"

#include "support/ForeignPlayer.h"

#include <future>

namespace corvane::test
{

TEST_F (Meetings, ALinkThatWasOnlyOpenedNeverMovesTheUsersOwnMeetings)
{
    const auto token = juce::String::repeatedString ("a", 32);
    const auto link = "https://elsewhere.example/#room=" + token + "&key=" + token;

    window->openLink (link);
    EXPECT_EQ (field (serverField), "https://elsewhere.example");
    EXPECT_FALSE (audioRuns());
    // The restart saves the settings while the field still shows the link's server, which must not
    // be stored as the user's own.
    window.restart();
    EXPECT_EQ (window.stored ("server").toStdString(), server.url());

    // The link now arrives over an unfinished address, set without a change message. Opened twice,
    // it must not take its own server for the user's at the second time. host() passes only if the
    // invitation starts with the address of this fixture's server.
    window.find<juce::TextEditor> (serverField).setText ("half-typ", false);
    window->openLink (link);
    window->openLink (link);
    host();
}

TEST_F (Meetings, AnAttemptThatFailsBetweenTwoTicksStopsAudioAndSaysWhy)
{
    // With audio running already, the attempt begins within the click.
    window.perform (CommandIds::toggleAudio);
    ASSERT_TRUE (waitUntil ([&] { return audioRuns(); }));

    server.stop();
    // Called directly, the handler runs within this line, and the message loop gets no turn before
    // the wait below.
    window.find<juce::Button> ("Создать встречу").onClick();

    // Waiting on another thread keeps the message loop still, so that no tick sees the attempt.
    const auto logged = []
    {
        // While there is no log, logs[0] is an empty File whose text is empty, so the wait just
        // goes on.
        const auto logs = DiagnosticLog::defaultFolder().findChildFiles (juce::File::findFiles, false, "*.jsonl");
        return logs[0].loadFileAsString().contains ("\"http\"");
    };
    ASSERT_TRUE (std::async (std::launch::async, waitUntil, logged, 30s).get());

    EXPECT_TRUE (shows ("Ответ сервера не получен."));
    EXPECT_TRUE (waitUntil ([&] { return ! audioRuns(); }));
}

TEST_F (Meetings, ADoubleClickStartsOneMeetingWhoseLogCanBeMarkedAndStaysSelected)
{
    // Logs of earlier tests would give the button something to mark and add items to the list,
    // which has to hold exactly one below.
    DiagnosticLog::defaultFolder().deleteRecursively();

    // Without a log there is nothing to mark.
    window.find<juce::Button> ("Отметить проблему").onClick();
    EXPECT_FALSE (window.shows ("Метка проблемы добавлена"));

    // A copy of the handler, so the second call does not depend on what the first one does to the
    // button. No message is handled between the two, as in a very fast double click.
    const auto create = window.find<juce::Button> ("Создать встречу").onClick;
    create();
    create();
    ASSERT_TRUE (shows ("Встреча открыта"));

    window.perform (CommandIds::diagnostics);
    const auto& logs = window.find<juce::ComboBox> ("Журналы встреч");
    ASSERT_TRUE (waitUntil ([&] { return logs.getText().endsWith (utf8 ("запись")); }));

    // The item's text changes as the log grows.
    const auto first = logs.getText();
    // The selection has to survive this rewriting of the item, so the id is compared only after
    // the text has changed.
    ASSERT_TRUE (waitUntil ([&] { return logs.getText() != first; }));
    EXPECT_EQ (logs.getNumItems(), 1);
    EXPECT_EQ (logs.getSelectedId(), 1);

    window.click ("Отметить проблему");
    EXPECT_TRUE (window.shows ("Метка проблемы добавлена"));
}

TEST_F (Meetings, TheCameraReachesAGuestUntilItIsUnplugged)
{
    hostWithGuest();
    window.perform (CommandIds::toggleCamera);

    // There is no picture until the first frame arrives. Pure red is 255, 0, 0; the bounds leave a
    // margin, and the test of the third byte would notice red and blue being swapped.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            const auto picture = hostAsSeenByGuest().picture;
            return picture != nullptr && picture->rgb[0] > 200 && picture->rgb[2] < 50;
        }));

    // Losing the camera may end only the picture: the host must stay connected.
    camera->plugged = false;
    EXPECT_TRUE (shows ("Камера отключена."));
    EXPECT_TRUE (waitUntil ([&] { return ! hostAsSeenByGuest().cameraOn; }));
    EXPECT_TRUE (hostAsSeenByGuest().connected);
}

TEST_F (Meetings, TheControlsFollowAGuestsMetronomeWhichTheHostCanOnlyMute)
{
    hostWithGuest();
    ASSERT_TRUE (waitUntil ([&] { return guest.requestMetronome ({ .bpm = 200, .numerator = 5, .playing = true }); }));
    window.perform (CommandIds::toggleMetronomePanel);
    ASSERT_TRUE (shows ("Запустил: Guest"));
    ASSERT_TRUE (waitUntil ([&] { return guest.snapshot().current.playing; })) << "from its first bar on";
    EXPECT_EQ (window.find<juce::Slider> ("Темп, четвертей в минуту").getValue(), 200.0);
    EXPECT_EQ (window.find<juce::ComboBox> ("Размер такта").getText(), "5/4");

    window.click ("Выключить у меня");
    EXPECT_EQ (window.find<juce::ComboBox> ("Метроном: личные щелчки").getText(), utf8 ("Выключен у меня"));
    EXPECT_TRUE (guest.snapshot().current.playing);

    // The box has no item for this metre, so the user's own stays stored.
    window.restart();
    EXPECT_EQ (window.find<juce::ComboBox> ("Размер такта").getText(), "4/4");
    EXPECT_EQ (window.stored ("metronomeDisabled"), "1");
}

TEST_F (Meetings, AnApplicationBecomesTheInstrumentInTheMiddleOfAMeeting)
{
    // It plays on the speakers while the window uses the headphones. The guest must hear nothing
    // of it until it is chosen as the source.
    const ForeignPlayer player ("speakers", 1000);
    hostWithGuest();
    EXPECT_FALSE (hostAsSeenByGuest().sounding);

    window.perform (CommandIds::audioDevices);
    const auto& sources = window.find<juce::ComboBox> ("Источник инструмента");
    ASSERT_TRUE (waitUntil ([&] { return sources.getNumItems() == 4; }));
    window.choose ("Источник инструмента", 4);

    EXPECT_TRUE (waitUntil ([&] { return hostAsSeenByGuest().sounding; }));
    // The choice has also switched the synthesizer off, without a click on its button.
    EXPECT_TRUE (window.find<juce::Button> ("Отключить MIDI-синтезатор").getToggleState());
}

} // namespace corvane::test
