/*
 * Runs the whole AudioEngine against a real sound server and judges it mostly by the sound that
 * comes out. A player sends a 440 Hz and a 1000 Hz tone into "line", the engine takes them as
 * voice and instrument, and the server records what the engine plays into "headphones". As each
 * tone stands for one source, the measured amplitudes tell which source got through and at what
 * gain. Sound and status lag behind a change, so most checks poll with waitUntil(). Failures are
 * provoked by killing, freezing or removing what the engine depends on.
 */
#include "audio/AudioEngine.h"
#include "audio/capture/CaptureSource.h"
#include "platform/SoundDrivers.h"
#include "platform/linux/StuckDevice.h"
#include "support/ForeignPlayer.h"
#include "support/SanitizerReports.h"
#include "support/SoundServer.h"

#include <gmock/gmock.h>

#include <csignal>

#ifdef CORVANE_CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

namespace corvane::test
{
namespace
{

using testing::StartsWith;

constexpr double voiceHertz = 440.0, instrumentHertz = 1000.0, amplitude = 0.5;

/** The whole engine on ALSA devices of a real sound server. */
struct RealDevice : testing::Test
{
    void SetUp() override { ASSERT_EQ (select(), ""); }

    juce::String select()
    {
        return engine.selectDevice (alsa, server.inputName ("line"), server.outputName ("headphones"));
    }

    juce::String start (double rate = 48000.0) { return engine.start (rate, 512, 0, 1, false, {}); }

    /** The machine may be too busy for one attempt to come through clean. */
    bool hears (double voice, double instrument)
    {
        return waitUntil (
            [&]
            {
                // Both tones are measured in one recording and must fit at once; an expected 0.0
                // thus demands that the tone be absent, not merely ignored.
                const auto heard = server.record ("headphones", 400ms).left;
                return std::abs (steadyToneAmplitude (heard, voiceHertz) - voice) < 0.002
                       && std::abs (steadyToneAmplitude (heard, instrumentHertz) - instrument) < 0.002;
            });
    }

    std::string waitForMessage()
    {
        juce::String message;
        EXPECT_TRUE (waitUntil ([&] { return (message = engine.pollStatus().message).isNotEmpty(); }));
        return message.toStdString();
    }

    // Dropping the lines that name an input from ALSA's configuration makes the device vanish
    // while the server keeps running. This relies on an entry being written on a single line.
    void unplug (const std::string& sink)
    {
        const auto file = juce::File ("~/.asoundrc");
        auto lines = juce::StringArray::fromLines (file.loadFileAsString());
        lines.strings.removeIf ([&] (const auto& line) { return line.contains (server.inputName (sink)); });
        file.replaceWithText (lines.joinIntoString ("\n"), false, false, "\n");
    }

    // 0.35 is the gain of the mix that a meeting gets and 0.7 that of the output, so a tone of 0.5
    // is heard at 0.1225.
    static constexpr double monitored = amplitude * 0.35 * 0.7;

    // The order matters: members are destroyed from last to first, so the engine lets go of its
    // devices while the player, the server and the message loop still exist.
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    const SoundServer server { { "headphones", "line", "usb" } };
    const std::unique_ptr<platform::ChildProcess> player =
        server.playTone ("line", voiceHertz, instrumentHertz, amplitude);
    AudioEngine engine { AudioEngine::Environment { .drivers = platform::createSoundDrivers(), .pianoFolder = {} } };
    const int alsa = engine.driverNames().indexOf ("ALSA");
};

TEST_F (RealDevice, TheInputsReachTheHeadphonesOnlyWhenMonitored)
{
    engine.controls.monitorInputs = true;
    ASSERT_EQ (start(), "");
    EXPECT_TRUE (hears (monitored, monitored));

    engine.controls.monitorInputs = false;
    EXPECT_TRUE (waitUntil ([&] { return peak (server.record ("headphones", 300ms).left) == 0.0f; }));
    // The meter sees the voice of 0.5 while nothing is heard, so the silence is not that of a dead
    // input.
    EXPECT_TRUE (waitUntil ([&] { return engine.meters.voiceLevel > 0.45f; }));

    // With one channel open, the other must not be mixed into it.
    engine.controls.monitorInputs = true;
    ASSERT_EQ (engine.start (48000.0, 512, 0, -1, false, {}), "");
    EXPECT_TRUE (hears (monitored, 0.0));
}

TEST_F (RealDevice, TheInputsReachAMeetingAtEitherRate)
{
    engine.bridge.leaseDeadlineNs = std::numeric_limits<std::int64_t>::max();
    engine.bridge.live = true;

    for (const double rate : { 48000.0, 44100.0 })
    {
        ASSERT_EQ (start (rate), "");
        // Drops frames captured before this start, which would mix the previous rate's sound into
        // the measurement.
        engine.bridge.captureRing.discard();
        std::vector<float> sent;

        EXPECT_TRUE (waitUntil (
            [&]
            {
                while (const auto frame = engine.bridge.captureRing.pop())
                    sent.push_back (frame->left);

                // std::exchange hands over the frames and empties the vector, so a failed
                // measurement is followed by one on 24000 new frames, not on the old ones with
                // more added.
                return sent.size() >= 24000
                       && std::abs (steadyToneAmplitude (std::exchange (sent, {}), instrumentHertz) - 0.35 * amplitude)
                              < 0.002;
            }))
            << rate;
    }
}

TEST_F (RealDevice, OneThatRunsIsClosedBeforeItsStopReturnsAndLeavesNothingFeared)
{
    ASSERT_EQ (start(), "");
    // A load above zero shows that a block has been processed; only then is this the stop of a
    // device that runs.
    ASSERT_TRUE (waitUntil ([&] { return engine.meters.cpuLoad > 0.0f; }));
    engine.stop();

    // Handed to the background, it would keep other devices from being made until it is seen to move.
    EXPECT_FALSE (platform::hasDeviceJustGotStuck());
    EXPECT_FALSE (engine.mainDevice()->isOpen());
}

TEST_F (RealDevice, ASoundServerThatDiesStopsAudioAndNothingElseIsOpened)
{
    ASSERT_EQ (start(), "");
    server.process().kill();

    EXPECT_THAT (waitForMessage(), StartsWith ("Аудиодрайвер остановлен."));
    EXPECT_FALSE (engine.started() || engine.bridge.active || engine.mainDevice()->isOpen());
    // Still the device that was chosen: the engine must not move on to another by itself.
    EXPECT_EQ (engine.mainDevice()->getName(), server.outputName ("headphones"));
    EXPECT_NE (start(), "");
}

TEST_F (RealDevice, OneThatDiesBeforeItsFirstBlockIsNotTakenForHung)
{
    // Opened and started without the engine's own start(), which leaves a gap between the two
    // steps in which the server can die.
    auto& device = *engine.mainDevice();
    ASSERT_EQ (device.open (0b11, 0b11, 48000.0, 512), "");
    server.process().kill();
    ASSERT_TRUE (waitUntil ([] { return platform::alsaThreads().empty(); }));

    device.start (&engine);
    EXPECT_THAT (waitForMessage(), StartsWith ("Аудиодрайвер остановлен."));
    // A device that is feared to hang is refused with a different text, as the next test shows;
    // this one tells that opening it was attempted.
    EXPECT_THAT (select().toStdString(), StartsWith ("Устройство недоступно.")) << "it was not even tried";
}

TEST_F (RealDevice, ASoundServerThatHangsStopsAudioWhichCanBeStartedOnceItIsBack)
{
    engine.controls.monitorInputs = true;
    ASSERT_EQ (start(), "");
    // A stopped process keeps its connections open, so unlike a killed one it gives its clients no
    // error, only silence.
    kill (server.process().id(), SIGSTOP);
    EXPECT_THAT (waitForMessage(), StartsWith ("Аудиодрайвер остановлен."));

    // None of these may wait for the server.
    EXPECT_EQ (start().toStdString(), "Устройство или звуковой сервер не отвечает.");
    EXPECT_EQ (select().toStdString(), "Не удалось подготовить выбранное устройство.");

    kill (server.process().id(), SIGCONT);
    ASSERT_TRUE (waitUntil ([&] { return engine.pollStatus().changed; })) << "the window must learn to ask again";
    ASSERT_EQ (select(), "");
    ASSERT_EQ (start(), "");
    EXPECT_TRUE (hears (monitored, monitored));
}

TEST_F (RealDevice, AnUnpluggedMicrophoneTakesTheVoiceAndAnUnpluggedCardEverything)
{
    // This singer is half as loud as the voice on "line", so the level tells which of the two
    // inputs is heard as the voice.
    const auto singer = server.playTone ("usb", voiceHertz, 0.0, amplitude / 2);
    engine.controls.monitorInputs = true;
    ASSERT_EQ (engine.selectMicrophone (alsa, server.inputName ("usb")), "");
    ASSERT_EQ (start(), "");
    EXPECT_TRUE (hears (monitored / 2, monitored));

    unplug ("usb");
    EXPECT_THAT (waitForMessage(), testing::EndsWith ("\nУстройство отключено."));
    // The voice still present on the card must not step in for the lost microphone.
    EXPECT_TRUE (hears (0.0, monitored));

    unplug ("line");
    EXPECT_THAT (waitForMessage(), StartsWith ("Выбранное аудиоустройство отключено."));
    EXPECT_FALSE (engine.started());
}

TEST_F (RealDevice, OffersOnlyDevicesAndBlockSizesThatCanBeUsed)
{
    EXPECT_FALSE (engine.outputDeviceNames (alsa).joinIntoString ("|").containsIgnoreCase ("plugin"));
    EXPECT_TRUE (engine.bufferSizes().contains (128));
    EXPECT_EQ (engine.bufferSizes().getLast(), 4096);
}

TEST_F (RealDevice, OffersOnlyTheRatesThatInputAndOutputShare)
{
    // The one PCM without hardware that insists on its rate, as a card does.
    juce::File ("~/.asoundrc")
        .appendText (R"(pcm.fixed { type a52; rate 48000; slavepcm "null"; hint { show on; description "Fixed" } })");
    ASSERT_TRUE (waitUntil ([&] { return engine.pollStatus().changed; }));

    {
#ifdef CORVANE_CHECKS_LEAKS
        // ALSA's a52 plug-in loses a block on every open, and is unloaded before it could be named in a report.
        const __lsan::ScopedDisabler a52Leaks;
#endif
        ASSERT_EQ (engine.selectDevice (alsa, server.inputName ("line"), "Fixed"), "");
    }

    EXPECT_EQ (engine.sampleRates(), juce::Array { 48000.0 });
}

/** The same, with other programs that play into a sink of their own. The tone on the card must not be heard. */
struct CapturedSource : RealDevice
{
    juce::String idOf (const ForeignPlayer& application)
    {
        const juce::String id = identifyProcess (application.id()).id;
        const auto isListed = [&]
        {
            return std::ranges::count (engine.captureSources().get(), id,
                                       [] (const auto& source) { return source.first; })
                   > 0;
        };

        // The id is known from the process at once, but the program has to show up in the list
        // before a test can count on its sound.
        EXPECT_TRUE (waitUntil (isListed));
        return id;
    }

    static constexpr double captured = ForeignPlayer::amplitude * 0.35 * 0.7;
};

TEST_F (CapturedSource, TakesTheInstrumentsPlaceAndCanBeChangedDuringAMeeting)
{
    // Two different tones, so that what is heard names the program. Both play into "usb", which is
    // not recorded, so they reach the headphones only through the engine.
    const ForeignPlayer first ("usb", instrumentHertz), second ("usb", voiceHertz);
    engine.bridge.leaseDeadlineNs = std::numeric_limits<std::int64_t>::max();
    engine.bridge.live = true;
    engine.controls.monitorInputs = true;

    ASSERT_EQ (engine.selectCaptureSource (idOf (first)), "");
    // Channel 1 is asked for as the instrument, yet the captured program takes its place and the
    // index reads -1.
    ASSERT_EQ (engine.start (44100.0, 512, -1, 1, true, {}), "");
    EXPECT_EQ (engine.instrumentChannelIndex(), -1);
    EXPECT_TRUE (hears (0.0, captured));
    EXPECT_GT (engine.capturedFrames(), 0);
    EXPECT_THAT (engine.statusLine().toStdString(), testing::HasSubstr (" 48.0 kHz · сведение ≈ "));

    const auto epoch = engine.bridge.epoch.load();
    ASSERT_EQ (engine.selectCaptureSource (idOf (second)), "");
    EXPECT_TRUE (hears (captured, 0.0));

    // Our own output carries the same tones: were it captured too, they would pile up.
    ASSERT_EQ (engine.selectCaptureSource (systemCaptureId), "");
    EXPECT_TRUE (hears (captured, captured));

    ASSERT_EQ (engine.selectCaptureSource (noCaptureId), "");
    EXPECT_TRUE (hears (0.0, 0.0));
    EXPECT_EQ (engine.bridge.epoch, epoch) << "the meeting's stream was never interrupted";
}

TEST_F (CapturedSource, OneThatHasClosedItsStreamForAPauseCanStillBeStarted)
{
    const TempFolder temp;
    // The script plays nothing until the file "resume" appears, so the process exists before it
    // has a stream.
    const ForeignPlayer paused ("usb", instrumentHertz,
                                "until [ -e " + temp.path ("resume") + " ]; do sleep 0.05; done; $PLAY & wait");
    engine.controls.monitorInputs = true;
    // idOf() would wait for a listing; here the selection itself has to leave the program at the
    // end of the list.
    engine.selectCaptureSource (identifyProcess (paused.id()).id);
    EXPECT_EQ (engine.captureSources().get().back().first, engine.captureId());

    ASSERT_EQ (start(), "");
    ASSERT_EQ (engine.captureMessage(), "");
    temp.file ("resume").create();
    EXPECT_TRUE (hears (monitored, captured));
}

TEST_F (CapturedSource, OneThatExitsSilencesOnlyTheInstrumentAndIsNotReplaced)
{
    auto application = std::make_unique<ForeignPlayer> ("usb", instrumentHertz);
    const auto id = idOf (*application);
    engine.controls.monitorInputs = true;
    engine.selectCaptureSource (id);
    ASSERT_EQ (start(), "");
    EXPECT_TRUE (hears (monitored, captured));

    application.reset();
    EXPECT_TRUE (waitUntil ([&] { return engine.pollStatus().changed && engine.captureFailed(); }));
    EXPECT_THAT (engine.captureMessage().toStdString(), StartsWith ("Источник захвата недоступен."));
    // The card still carries the 1000 Hz tone on its instrument channel, which must not take over.
    EXPECT_TRUE (hears (monitored, 0.0));

    EXPECT_EQ (engine.selectCaptureSource (id).toStdString(),
               "Не удалось подготовить выбранный звук: Selected audio application closed or restarted. "
               "Open it and select it again. (0x80070490)");
    EXPECT_EQ (engine.captureId(), id);
    EXPECT_TRUE (engine.started());
}

} // namespace
} // namespace corvane::test
