/*
 * Drives the audio engine against a rig whose driver, card, microphone and MIDI port are set by
 * the tests, and checks what it refuses, what it reports and what it leaves open. A test selects
 * devices, starts the engine, runs blocks by hand and then breaks something. Trouble is met in two
 * steps: the next block already reacts, while pollStatus() stops what has failed and hands out the
 * message. The second fixture adds a separate microphone with its own rate, whose failure must
 * leave the card playing.
 */
#include "core/Json.h"
#include "core/Text.h"
#include "support/EngineRig.h"

#include <gmock/gmock.h>

namespace corvane::test
{
namespace
{

using testing::Each;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// GoogleMock's string matchers work on std::string, so a message is turned into UTF-8 before it is
// compared.
std::string text (const juce::String& message)
{
    return message.toStdString();
}

struct Engine : testing::Test, EngineRig
{
    // A refused start and a stop after trouble must leave the same state: both devices closed,
    // nothing flowing to the meeting, and a status line that says no input is captured.
    void expectStopped()
    {
        EXPECT_FALSE (engine.started());
        EXPECT_FALSE (card.isOpen || microphone.isOpen);
        EXPECT_FALSE (engine.bridge.active);
        EXPECT_EQ (text (engine.statusLine()), "Звук остановлен · входы не захватываются");
    }
};

// Each case begins with a device that is already running. The refusal must therefore close it and
// forget the earlier choice too, which is why the next start asks for a device instead of reusing
// the last good one.
TEST_F (Engine, ADeviceThatCannotServeIsRefusedAndNoneIsKept)
{
    // Without a single rate this card can be listed and named but not used, so it reaches the last
    // case rather than the one for unknown names.
    driver.cards["Broken"] = { .outputChannels = 2, .rates = {} };
    driver.scanForDevices();
    // With one device for both directions, two different names cannot be combined, which the fifth
    // case relies on.
    driver.separateDirections = false;

    // Each row holds the driver's index, the input, the output and the start of the message. The
    // rig has one driver, so index 1 is past the end. An empty input is allowed, an empty output
    // is not.
    const std::tuple<int, const char*, const char*, const char*> cases[] {
        { 1, "", cardName, "Выберите доступный аудиовыход." },
        { 0, cardName, "", "Выберите доступный аудиовыход." },
        { 0, "", microphoneName, "Выбранное устройство недоступно." },
        { 0, "Gone", cardName, "Выбранное устройство недоступно." },
        { 0, microphoneName, cardName, "Этот драйвер использует одно устройство" },
        { 0, "", "Broken", "Устройство недоступно." },
    };

    for (const auto& [index, in, out, message] : cases)
    {
        ASSERT_EQ (engine.selectDevice (0, cardName, cardName), "");
        ASSERT_EQ (start(), "");
        EXPECT_THAT (text (engine.selectDevice (index, in, out)), StartsWith (message));
        EXPECT_THAT (text (engine.lastError()), StartsWith (message));
        EXPECT_EQ (text (start()), "Сначала выберите аудиоустройство.");
        expectStopped();
    }
}

// The card has input channels 0 to 3, and -1 means that a source is not used. A stereo instrument
// takes its channel and the next one, so instrument 1 collides with voice 2, and instrument 3
// would need a channel 4. The largest int checks that adding one for the second channel does not
// overflow.
TEST_F (Engine, ChannelsMustExistAndNotOverlap)
{
    constexpr auto noVoice = "Выбранный вход микрофона недоступен.", overlap = "Входные каналы недоступны";

    for (const auto& [voice, instrument, stereo, message] : { std::tuple { 4, -1, false, noVoice },
                                                              { -2, -1, false, noVoice },
                                                              { 0, 4, false, overlap },
                                                              { 0, -2, false, overlap },
                                                              { 1, 1, false, overlap },
                                                              { 2, 1, true, overlap },
                                                              { 0, 3, true, overlap },
                                                              { 0, std::numeric_limits<int>::max(), true, overlap } })
    {
        EXPECT_THAT (text (engine.start (48000.0, 128, voice, instrument, stereo, {})), StartsWith (message));
        expectStopped();
    }

    // Voice 3 and the stereo pair 1 and 2 open bits 1 to 3. The indices count opened channels
    // only, so device channel 3 becomes 2 and channel 1 becomes 0.
    ASSERT_EQ (engine.start (48000.0, 128, 3, 1, true, {}), "");
    EXPECT_EQ (card.openInputs.toInteger(), 0b1110);
    EXPECT_EQ (engine.voiceChannelIndex(), 2);
    EXPECT_EQ (engine.instrumentChannelIndex(), 0);

    // With no input device even voice 0 does not exist, but a start that asks for no input at all
    // still works, and the stereo flag then has no effect.
    ASSERT_EQ (engine.selectDevice (0, "", cardName), "");
    EXPECT_EQ (text (engine.start (48000.0, 128, 0, -1, false, {})), noVoice);
    EXPECT_EQ (engine.start (48000.0, 128, -1, -1, true, {}), "");
}

TEST_F (Engine, FormatsAreRefusedByTheDeviceAndByAMeetingWhichStaysOpen)
{
    EXPECT_EQ (text (start (22050.0)), "Частота или буфер не поддерживаются устройством.");
    EXPECT_EQ (text (start (48000.0, 100)), "Частота или буфер не поддерживаются устройством.");

    // The driver's own words are passed on unchanged when the device does not open.
    card.openError = "busy";
    EXPECT_EQ (start(), "busy");
    card.openError.clear();

    // In a meeting the limits are narrower, and the message says so. The refusal ends the audio
    // only: the bridge stays live, so a later start with a fitting format joins in again.
    joinMeeting();
    EXPECT_THAT (text (start (96000.0)), StartsWith ("Для встречи выберите"));
    EXPECT_THAT (text (start (48000.0, 1024)), StartsWith ("Для встречи выберите"));
    expectStopped();
    EXPECT_TRUE (engine.bridge.live);

    // 300 samples each way make 600, and 600 / 44.1 is the 13.6 ms of the status line; the block
    // of 512 is not added.
    card.inputLatency = card.outputLatency = 300;
    ASSERT_EQ (start (44100.0, 512), "");
    EXPECT_EQ (engine.lastError(), "");
    EXPECT_TRUE (engine.bridge.active);
    EXPECT_EQ (engine.bridge.deviceBlockSize, 512);
    EXPECT_EQ (text (engine.statusLine()),
               "44.1 kHz  ·  512 samples  ·  драйвер I/O ≈ 13.6 ms  ·  xruns н/д · RTC PCM tx/rx 0/0");
}

// Silence has to come with the very next block, before anything is polled. Closing the device and
// telling the user are left to pollStatus().
TEST_F (Engine, DriverTroubleSilencesAtOnceAndStopsAudioAtTheNextPoll)
{
    // The third case is a format that the meeting does not take. In the fourth the card shows
    // 48000 again before a block runs, so the stop must come from the zero rate that the restart
    // announced. The fifth changes the block size with no restart at all.
    const std::pair<std::function<void()>, const char*> cases[] {
        { [this] { card.callback->audioDeviceStopped(); }, "примените их явно." },
        { [this] { card.callback->audioDeviceError ("no clock"); }, "явно.\nno clock" },
        { [this] { card.restart (96000.0, 128); }, "буфер до 512 samples." },
        { [this] { card.restart (0.0, 128), card.rate = 48000.0; }, "примените их явно." },
        { [this] { card.blockSize = 129; }, "примените их явно." },
    };

    // Monitoring a constant input makes the output non-zero while all is well, so zeros after the
    // trouble mean that the engine muted it.
    engine.controls.monitorInputs = true;
    input = [] (int, std::int64_t) { return 0.5f; };
    joinMeeting();

    for (const auto& [trouble, ending] : cases)
    {
        ASSERT_EQ (start(), "");
        EXPECT_FALSE (engine.pollStatus().changed);
        // Frames are stamped with the epoch, so moving it on makes those queued before the trouble
        // stale for the meeting.
        const auto epoch = engine.bridge.epoch.load();

        trouble();
        EXPECT_THAT (run().left, Each (0.0f));
        EXPECT_FALSE (engine.bridge.active);
        EXPECT_GT (engine.bridge.epoch, epoch);

        const auto status = engine.pollStatus();
        EXPECT_TRUE (status.changed);
        EXPECT_THAT (text (status.message),
                     testing::AllOf (StartsWith ("Аудиодрайвер остановлен."), EndsWith (ending)));
        EXPECT_EQ (engine.lastError(), status.message);
        expectStopped();
        // The message is handed out once; a second poll must not repeat it.
        EXPECT_EQ (engine.pollStatus().message, "");
    }
}

TEST_F (Engine, OnlyTheLossOfItsOwnDeviceStopsAudio)
{
    ASSERT_EQ (start(), "");
    // The microphone is plugged in but not in use here. Its loss changes the device list, which is
    // reported, and the card plays on at the format of its restart.
    driver.unplug (microphoneName);
    card.restart (44100.0, 256);
    EXPECT_TRUE (engine.pollStatus().changed);
    EXPECT_TRUE (engine.started());
    EXPECT_EQ (engine.sampleRate(), 44100.0);

    driver.unplug (cardName);
    // The driver reports an error as well, but the message names the unplugging, which is the real
    // cause.
    card.callback->audioDeviceError ("gone");
    EXPECT_THAT (text (engine.pollStatus().message), StartsWith ("Выбранное аудиоустройство отключено."));
    expectStopped();
}

TEST_F (Engine, TheMidiInputOpensWithAudioAndItsLossReleasesItsNotes)
{
    EXPECT_THAT (text (engine.selectMidiInput ("keys")), StartsWith ("Выбранный MIDI-вход недоступен."));

    // The first poll after the list has changed reports it and the second does not, so a caller
    // must act on the flag when it sees it.
    midi.inputs.add ({ "Keys", "keys" });
    EXPECT_TRUE (engine.pollStatus().midiChanged);
    EXPECT_FALSE (engine.pollStatus().midiChanged);
    EXPECT_EQ (engine.selectMidiInput ("keys"), "");
    // Selecting only remembers the input; it is opened by start().
    EXPECT_EQ (midi.listener, nullptr);

    // A MIDI input that does not open is no reason to refuse audio: start() succeeds and the
    // reason is found in lastError().
    midi.busy = true;
    EXPECT_EQ (engine.start (48000.0, 128, 0, 1, false, "keys"), "");
    EXPECT_THAT (text (engine.lastError()), StartsWith ("Не удалось открыть выбранный MIDI-вход."));

    midi.busy = false;
    ASSERT_EQ (engine.start (48000.0, 128, 0, 1, false, "keys"), "");
    run();
    midi.listener->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, 1.0f));
    runFor (0.2);
    EXPECT_NE (engine.meters.notes[60], 0);

    // The poll closes the lost input, but the note is released by the next block, hence the run()
    // before the meter is read. Without this a key held at that moment would sound on.
    midi.inputs.clear();
    EXPECT_THAT (text (engine.pollStatus().midiMessage), StartsWith ("MIDI-устройство отключено."));
    EXPECT_EQ (midi.listener, nullptr);
    run();
    EXPECT_EQ (engine.meters.notes[60], 0);
    EXPECT_TRUE (engine.started());
}

TEST_F (Engine, StoppingReleasesTheKeysForTheMeetingToo)
{
    ASSERT_EQ (start(), "");
    run();
    engine.playNote (60, true);
    run();
    EXPECT_EQ (engine.bridge.heldVelocity.tryLoad()->at (60), 100);

    // No block runs after stop(), so it has to publish the released keys itself; otherwise the
    // meeting would go on seeing key 60 held at velocity 100.
    engine.stop();
    EXPECT_EQ (engine.bridge.heldVelocity.tryLoad()->at (60), 0);
    EXPECT_EQ (engine.bridge.noteOnTimeUs[60], 0);
    EXPECT_EQ (engine.meters.notes[60], 0);
}

TEST_F (Engine, DescribesItsDevices)
{
    // Only the beginning is compared, because the version of JUCE follows it.
    EXPECT_THAT (text (toJson (engine.describeDevices())),
                 StartsWith (R"({"audio":[{"driver":"Manual","inputs":["Card","Microphone"],"outputs":["Card"]}],)"
                             R"("midi":[],"captureStarted":false,"secondaryInputFailed":false,)"
                             R"("applicationInputFailed":false,"instrumentCaptureMode":"card","juceVersion":"JUCE v)"));

    engine.selectCaptureSource ("corvane:winapp:12:5");
    EXPECT_EQ (engine.describeDevices()["instrumentCaptureMode"].toString(), "application");
}

// The card and a separate microphone run at different rates and carry different tones, 1000 Hz and
// 440 Hz, so the output shows which of the two is heard and how loudly.
struct Microphone : Engine
{
    Microphone()
    {
        microphone.rates = { 44100.0 };
        microphone.bufferSizes = { 64, 192, 441 };
        microphone.inputLatency = 100;
        // The rate is read for each frame, so the tone stays at 440 Hz after a restart at another
        // rate.
        microphoneInput = [this] (std::int64_t frame) { return sineAt (frame, 440.0, 0.5, microphone.rate); };
        input = [this] (int, std::int64_t frame) { return sineAt (frame, 1000.0, 0.2, card.rate); };
        engine.controls.monitorInputs = true;
        engine.selectMicrophone (0, microphoneName);
    }

    // Takes the expected level of the microphone's tone before the gains, with 0 for silence. At
    // 0.5 it should be heard at 0.5 * 0.35 * 0.7 = 0.1225. The card's tone must stay at 0.049
    // either way.
    void expectHeard (double voice)
    {
        // The first second is thrown away, so that the buffer between the devices can settle after
        // a start or a change of format.
        runFor (1.0);
        const auto heard = runFor (0.2).left;
        EXPECT_NEAR (toneAmplitude (heard, 440.0, card.rate), 0.35 * 0.7 * voice, 0.004);
        EXPECT_NEAR (toneAmplitude (heard, 1000.0, card.rate), 0.35 * 0.7 * 0.2, 0.002);
    }
};

TEST_F (Microphone, TheVoiceCrossesFromAnotherRateAndFollowsBothDevicesFormats)
{
    ASSERT_EQ (engine.start (48000.0, 128, 0, 0, false, {}), "");
    // The card runs blocks of 128, from which 64 and 192 are equally far.
    EXPECT_EQ (microphone.blockSize, 64) << "the first of the two nearest";
    expectHeard (0.5);
    EXPECT_THAT (text (engine.statusLine()),
                 EndsWith (" · USB вход 44.1 kHz / 64 · буфер сведения ≈ 7.4 ms · gaps 0/0"));
    EXPECT_EQ (engine.bridge.inputLatencyMs, 10);

    // Either device may change its format while running. The mix follows without a new start, and
    // there is nothing to report.
    card.restart (96000.0, 256);
    expectHeard (0.5);
    microphone.restart (48000.0, 192);
    expectHeard (0.5);
    EXPECT_FALSE (engine.pollStatus().changed);
}

TEST_F (Microphone, ItsFailureSilencesOnlyTheVoiceAndIsReportedOnce)
{
    // In the fourth case the card is back at a usable format at once, yet the microphone stays
    // failed until the next start. The unplugging comes last because no later start could open the
    // microphone again.
    const std::pair<std::function<void()>, const char*> cases[] {
        { [this] { microphone.callback->audioDeviceError ("stalled"); }, "\nstalled" },
        { [this] { microphone.callback->audioDeviceStopped(); }, "\nДрайвер остановил вход." },
        { [this] { microphone.restart (48000.0, 8192), run(); }, "примените микрофон явно." },
        { [this] { card.restart (8000.0, 1024), card.restart (48000.0, 128); }, "после смены формата выхода." },
        { [this] { driver.unplug (microphoneName); }, "\nУстройство отключено." },
    };

    for (const auto& [trouble, ending] : cases)
    {
        SCOPED_TRACE (ending);
        // Each round starts afresh, which also shows that a failure does not outlast the next
        // start.
        ASSERT_EQ (start(), "");
        expectHeard (0.5);
        trouble();

        EXPECT_THAT (text (engine.pollStatus().message),
                     testing::AllOf (StartsWith ("Отдельный микрофон недоступен."), EndsWith (ending)));
        EXPECT_FALSE (microphone.isOpen);
        EXPECT_THAT (text (engine.statusLine()), HasSubstr (" · отдельный микрофон недоступен"));
        expectHeard (0.0);
        EXPECT_FALSE (engine.pollStatus().changed);
    }
}

TEST_F (Microphone, OneThatCannotServeStopsTheStartAndNothingStandsInForIt)
{
    microphone.bufferSizes = { 4096 };
    EXPECT_THAT (text (start()), StartsWith ("Драйвер сообщил недопустимую частоту"));
    expectStopped();

    microphone.openError = "busy";
    // The buffer size is still unusable here, so this also shows that the driver's refusal to open
    // is the one reported.
    EXPECT_EQ (start(), "busy");
    expectStopped();

    // The main card is accepted as a separate microphone when selected and refused only at the
    // start, with a message that points to the setting meant for it.
    EXPECT_EQ (engine.selectMicrophone (0, cardName), "");
    EXPECT_THAT (text (start()), HasSubstr ("«Основное устройство»"));

    // After a failed selection the engine has no microphone channels. It refuses voice 0 rather
    // than quietly taking channel 0 of the card.
    EXPECT_THAT (text (engine.selectMicrophone (0, "Gone")), StartsWith ("Отдельный микрофон недоступен."));
    EXPECT_TRUE (engine.microphoneChannelNames().isEmpty());
    EXPECT_EQ (text (start()), "Выбранный вход микрофона недоступен.");

    // Index -1 gives up the separate microphone and lets the voice come from the card again.
    EXPECT_EQ (engine.selectMicrophone (-1, {}), "");
    EXPECT_EQ (start(), "");
    EXPECT_FALSE (engine.separateMicrophone());
}

} // namespace
} // namespace corvane::test
