/*
 * Drives the remote plug-in against real host processes, with the test's own thread in the role of
 * the audio thread. A source loads a plug-in, prepares it, waits until the requests are done and
 * then pushes blocks of constant level; since output comes two blocks late, a steady response
 * takes three of them. Faults are provoked inside the plug-in, by signals to the host or by
 * garbage in shared memory, and the tests then read the failure, the diagnostics and the sound
 * that remains. Restarting, clearing and loading again must work after each of these. The request
 * queue is tested alone, without a host.
 */
#include "core/SteadyClock.h"
#include "core/Text.h"
#include "platform/Folders.h"
#include "plugins/PluginHostBlock.h"
#include "plugins/PluginRemote.h"
#include "plugins/PluginRequestQueue.h"
#include "support/RealtimeKitBus.h"
#include "support/SanitizerReports.h"
#include "support/TestPlugins.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace corvane::test
{
namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 128;

/** A plug-in in a real host, with this thread as the audio thread. */
struct Source
{
    explicit Source (const juce::File& host = PluginRemote::installedHost()) : remote (host) {}

    void load (const TestEffectSettings& settings = {})
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with nothing loaded.
        ASSERT_EQ (remote.load (testEffect(), false, testEffectState (settings)), "");
    }

    void start()
    {
        remote.prepare (rate, blockSize);
        // The preparation is finished by the host, so the result means something only after the
        // wait.
        settle();
        ASSERT_TRUE (remote.prepared()) << describe (remote.failure());
    }

    void settle() { ASSERT_TRUE (remote.waitIdle (60'000)); }

    /** Sends one block of constant levels and returns the last left sample that came out. */
    float send (float left, float right)
    {
        std::fill_n (buffer.getWritePointer (0), blockSize, left);
        std::fill_n (buffer.getWritePointer (1), blockSize, right);
        remote.process (buffer, midi);
        // Events go out with one block only; without this, every later block would repeat them.
        midi.clear();
        return buffer.getSample (0, blockSize - 1);
    }

    /** The same, letting the host finish. */
    float play (float left, float right)
    {
        const auto output = send (left, right);
        waitForPluginHosts();
        return output;
    }

    /** What a constant input comes out as once it has made the round trip. */
    float responseTo (float left, float right = 0.0f)
    {
        // The first two calls return what was sent earlier, because of the delay of two blocks.
        // The third returns the first of these inputs.
        play (left, right);
        play (left, right);
        return play (left, right);
    }

    bool waitForRecordedFailure()
    {
        // The record and the end of the process are awaited together, so that a test does not read
        // the diagnostics while the host is still being ended.
        return waitUntil ([this] { return remote.diagnostics().events > 0 && remote.processId() == 0; });
    }

    PluginRemote remote;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

struct RemotePlugin : testing::Test, Source
{
};

juce::PluginDescription brokenPlugin (const juce::String& bundle)
{
    // Keeps the description of a working effect and swaps only the path, so a load fails because
    // of the bundle and not of its description.
    auto description = testEffect();
    description.fileOrIdentifier = testBundle (bundle).getFullPathName();
    return description;
}

TEST_F (RemotePlugin, DelaysAudioByTwoBlocksPlusItsOwnLatency)
{
    load ({ .latency = 45 });
    start();
    // 2 * 128 + 45 = 301 frames.
    ASSERT_EQ (remote.latency(), 2 * blockSize + 45);

    for (int block = 0; block < 6; ++block)
    {
        play (block == 1 ? 0.5f : 0.0f, block == 1 ? -0.25f : 0.0f);

        for (int frame = 0; frame < blockSize; ++frame)
        {
            // The pulse is sent in frames 128 to 255 and is due in 429 to 556, from block 3, frame
            // 45, to block 4, frame 44. For frame 428 the division gives 127 / 128 = 0 and for 557
            // it gives 256 / 128 = 2. Negative values round towards zero and never reach 1.
            const bool due = (block * blockSize + frame - remote.latency()) / blockSize == 1;
            ASSERT_EQ (buffer.getSample (0, frame), due ? 0.5f : 0.0f) << block << ", " << frame;
            ASSERT_EQ (buffer.getSample (1, frame), due ? -0.25f : 0.0f);
        }
    }

    EXPECT_EQ (remote.lateFrames(), 0);
}

TEST_F (RemotePlugin, AMonoEffectHearsTheAverageAndPlaysOnBothSides)
{
    ASSERT_EQ (remote.load (describeBundle (testBundle ("TestMonoEffect")), false, {}), "");
    start();
    EXPECT_EQ (remote.inputChannels(), 1);
    // (0.5 + 0.25) / 2 = 0.375, which a float holds exactly.
    EXPECT_EQ (responseTo (0.5f, 0.25f), 0.375f);
    EXPECT_EQ (buffer.getSample (1, 0), 0.375f);
}

TEST_F (RemotePlugin, MidiIsSampleAccurateAndANewStreamSilencesHangingNotes)
{
    ASSERT_EQ (remote.load (testInstrument(), true, {}), "");
    start();
    play (0, 0);

    // The events go out with the first of the three blocks that responseTo plays, and the buffer
    // checked below is the answer to that block. The second note starts on the last frame and is
    // never ended.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 17);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 90);
    midi.addEvent (juce::MidiMessage::noteOn (16, 64, 1.0f), 127);
    responseTo (0);

    for (int frame = 0; frame < blockSize; ++frame)
        ASSERT_EQ (buffer.getSample (1, frame), (frame >= 17 && frame < 90) || frame == 127 ? 1.0f : 0.0f) << frame;

    // The note without an end still sounds here. Only the reset may silence it, and the plug-in
    // has to stay prepared through that.
    EXPECT_EQ (responseTo (0), 1.0f);
    remote.resetStream();
    EXPECT_EQ (responseTo (0), 0.0f);
    EXPECT_TRUE (remote.prepared());
}

struct FaultCase
{
    const char* name;
    TestFault fault;
    PluginFailure failure;
    // Empty where the exit code is not part of the expectation.
    std::optional<int> exitCode;
    const char* text;
};

struct FaultyPlugin : RemotePlugin, testing::WithParamInterface<FaultCase>
{
};

TEST_P (FaultyPlugin, MutesOnlyItselfAndRestartsWithItsSavedSound)
{
    const auto& expected = GetParam();
    // A second plug-in with a host of its own, to show that the fault stays where it happened.
    Source neighbour;
    neighbour.load();
    neighbour.start();
    load ({ .gain = 0.5f, .fault = expected.fault });
    start();
    // At this level the fault has not yet struck: the gain of 0.5 turns 0.5 into 0.25.
    ASSERT_EQ (responseTo (0.5f), 0.25f);
    const auto firstStamp = remote.streamStamp();

    // A change of latency reaches the host through its message thread, some blocks later.
    play (1.0f, 1.0f);
    // Zero output alone could be a late block, so the source must also have stopped being
    // prepared.
    ASSERT_TRUE (waitUntil ([this] { return play (0.5f, 0.5f) == 0.0f && ! remote.prepared(); }));
    ASSERT_TRUE (waitForRecordedFailure());

    const auto record = remote.diagnostics();
    EXPECT_EQ (remote.failure(), expected.failure);
    EXPECT_EQ (describe (remote.failure()), utf8 (expected.text));
    EXPECT_EQ (record.reason, expected.failure);
    EXPECT_EQ (record.lastEvent, PluginHostEvent::audio);
    // Where no exit code is expected, the recorded one is compared with itself and passes.
    EXPECT_EQ (record.exitCode, expected.exitCode.value_or (record.exitCode));
    EXPECT_EQ (record.timeouts, expected.fault == TestFault::hang ? 1u : 0u);
    EXPECT_EQ (neighbour.responseTo (0.5f), 0.5f);

    remote.restart();
    settle();
    EXPECT_EQ (remote.failure(), PluginFailure::none);
    // The stamp has to change, so that whoever kept the old one can tell that the stream was
    // replaced. The gain checked next shows that the saved state came back.
    EXPECT_NE (remote.streamStamp(), firstStamp);
    EXPECT_EQ (responseTo (0.5f), 0.25f);
}

// 128 + SIGABRT is the shell's way of writing death by a signal, here 134. The names become part
// of the test names, for which GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (
    Faults, FaultyPlugin,
    testing::Values (FaultCase { "Crash", TestFault::crash, PluginFailure::hostEnded, 128 + SIGABRT,
                                 "Процесс плагина завершился. Перезапустите плагин." },
                     FaultCase { "Hang", TestFault::hang, PluginFailure::notResponding, 42,
                                 "Плагин не отвечает. Перезапустите плагин." },
                     FaultCase { "Latency", TestFault::changeLatency, PluginFailure::latencyInvalid, std::nullopt,
                                 "Задержка плагина изменилась или недопустима. Перезапустите плагин." },
                     FaultCase { "Nan", TestFault::emitNan, PluginFailure::signalInvalid, std::nullopt,
                                 "Плагин вернул некорректный сигнал. Источник заглушён." }),
    [] (const auto& test) { return test.param.name; });

TEST_F (RemotePlugin, TheAudioThreadRunsOnPastAFrozenHost)
{
    load();
    start();
    // A stopped process stays alive and keeps its memory mapped, so only the lack of progress
    // gives it away.
    kill (remote.processId(), SIGSTOP);

    // Were `process` to wait for the host, this would never end.
    while (remote.prepared())
        send (0.5f, 0.5f);

    ASSERT_TRUE (waitForRecordedFailure());
    EXPECT_EQ (remote.failure(), PluginFailure::notResponding);
    EXPECT_GT (remote.diagnostics().lateBlocks, 0u);
}

TEST_F (RemotePlugin, IdleTimeDoesNotCountAsAStall)
{
    load();
    start();
    // Nothing is sent during this time, so a clock that measured from the last block instead of
    // from the oldest waiting one would already be far along.
    std::this_thread::sleep_for (700ms);

    // Held up just long enough for the supervisor to see the block waiting.
    const auto host = remote.processId();
    // Taken before the signal, so the measured time covers the whole pause, including any delay in
    // waking this thread.
    const auto began = SteadyClock::now();
    kill (host, SIGSTOP);
    send (0.5f, 0.5f);
    std::this_thread::sleep_for (15ms);
    kill (host, SIGCONT);

    if (SteadyClock::now() - began > 250ms)
        GTEST_SKIP() << "this machine turned the short pause into a real stall";

    EXPECT_EQ (responseTo (0.5f), 0.5f);
}

TEST_F (RemotePlugin, OnlyAHostThatHadToBeKilledLeavesARecord)
{
    load();
    // This host is able to exit when asked, so no event may be recorded.
    remote.clear();
    EXPECT_EQ (remote.diagnostics().events, 0u);

    load();
    // A stopped host cannot answer the request to shut down and has to be killed, which is what
    // leaves the record.
    kill (remote.processId(), SIGSTOP);
    remote.clear();

    const auto record = remote.diagnostics();
    EXPECT_EQ (record.events, 1u);
    EXPECT_EQ (record.lastEvent, PluginHostEvent::shutdown);
    EXPECT_EQ (record.reason, PluginFailure::notResponding);
    EXPECT_TRUE (record.exitKnown);
    EXPECT_EQ (record.exitCode, 42);
    EXPECT_EQ (record.timeouts, 1u);
    EXPECT_GE (record.eventMs, 300.0);
    // The record stays, but clearing was asked for, so it is not reported as a failure of the
    // plug-in.
    EXPECT_EQ (remote.failure(), PluginFailure::none);
}

TEST_F (RemotePlugin, AFailedLoadKeepsThePreviousPluginPlaying)
{
    load ({ .gain = 0.5f });
    start();
    const auto host = remote.processId();

    // A module that ends its process, a bundle that does not exist, an instrument loaded as an
    // effect and an effect loaded as an instrument.
    const std::tuple<juce::PluginDescription, bool, PluginFailure> cases[] = {
        { brokenPlugin ("CrashingModule"), false, PluginFailure::hostEnded },
        { brokenPlugin ("Missing"), false, PluginFailure::exchangeError },
        { testInstrument(), false, PluginFailure::exchangeError },
        { testEffect(), true, PluginFailure::exchangeError },
    };

    for (const auto& [description, asInstrument, reason] : cases)
    {
        EXPECT_TRUE (remote.load (description, asInstrument, {}).startsWith (utf8 ("Плагин не загрузился")));
        EXPECT_EQ (remote.diagnostics().reason, reason) << description.fileOrIdentifier;
        // The same process must go on playing. Since the first case brings down the host that
        // tries the module, loading has to happen in another process than the one being heard.
        EXPECT_EQ (remote.processId(), host);
        EXPECT_EQ (responseTo (0.5f), 0.25f);
    }

    EXPECT_EQ (remote.failure(), PluginFailure::none);

    // With no host program to start, the message must name the missing program, and nothing may
    // count as loaded.
    PluginRemote withoutHost (testBundle ("Missing"));
    EXPECT_TRUE (withoutHost.load (testEffect(), false, {}).contains ("CorvanePluginHost"));
    EXPECT_FALSE (withoutHost.loaded());
}

TEST_F (RemotePlugin, CancellingEndsAHungLoadAndSparesLaterRequests)
{
    load();
    // The load blocks its caller, so it needs a thread of its own. A future from std::async waits
    // in its destructor, so even a failed ASSERT cannot leave that thread using the fixture after
    // its end.
    auto loading =
        std::async (std::launch::async, [this] { return remote.load (brokenPlugin ("HangingModule"), false, {}); });
    // Cancelling before the request has begun would test something else.
    ASSERT_TRUE (waitUntil ([this] { return remote.busy(); }));

    remote.cancel();
    EXPECT_EQ (loading.get(), utf8 ("Плагин не загрузился или завершил свой процесс. Прежний плагин сохранён."));
    EXPECT_EQ (remote.diagnostics().reason, PluginFailure::notResponding);
    EXPECT_LT (remote.diagnostics().lastCommandMs, 30'000.0) << "it ran into the time-out instead";

    // A cancellation must not linger: the next requests have to run as usual, and the previous
    // plug-in has to be there for the snapshot.
    remote.editor (false);
    EXPECT_TRUE (remote.snapshot());
    EXPECT_EQ (remote.failure(), PluginFailure::none);
}

TEST_F (RemotePlugin, TheLastRequestDecidesWhetherAndHowAudioRuns)
{
    load();

    for (const int size : { 512, 64, 256 })
    {
        remote.prepare (rate, size);
        remote.release();
    }

    // Also stops as soon as audio is prepared, so a preparation that outlives the last release is
    // caught by the check below instead of being waited past.
    EXPECT_TRUE (waitUntil ([this] { return remote.prepared() || ! remote.busy(); }));
    EXPECT_FALSE (remote.prepared());

    // Overtaken at once by the preparation in start. The latency of 2 * 128 frames shows that the
    // later block size won.
    remote.prepare (rate, 4096);
    start();
    EXPECT_EQ (remote.latency(), 2 * blockSize);
    EXPECT_EQ (responseTo (0.5f), 0.5f);
}

TEST_F (RemotePlugin, AChosenProgramIsPartOfTheCapturedState)
{
    load();
    ASSERT_EQ (remote.programCount(), 3);
    EXPECT_EQ (remote.programName (1), utf8 ("Половина"));
    // The programs are numbered 0 to 2; an index past the end gives an empty name.
    EXPECT_EQ (remote.programName (3), "");

    remote.program (1);
    ASSERT_TRUE (remote.snapshot());

    Source other;
    // The state is all that passes between the two, so the program that the second one reports
    // must have come from it.
    ASSERT_EQ (other.remote.load (testEffect(), false, remote.state()), "");
    other.start();
    // Refused while audio runs, so the current program stays 1 and 0.5 still comes out as 0.25.
    other.remote.program (2);
    EXPECT_FALSE (other.remote.snapshot()) << "neither is allowed while audio runs";
    EXPECT_EQ (other.remote.currentProgram(), 1);
    EXPECT_EQ (other.responseTo (0.5f), 0.25f);

    const auto host = remote.processId();
    remote.clear();
    EXPECT_FALSE (remote.loaded());
    EXPECT_TRUE (remote.state().isEmpty());
    // Signal 0 only asks whether the process exists. A dead but uncollected one would still count,
    // so this also shows that the host was collected.
    EXPECT_NE (kill (host, 0), 0);
}

TEST_F (RemotePlugin, GarbageInTheSharedBlockCostsOnlyTheHost)
{
    // The fixed seed gives the same garbage in every run, so a failure can be repeated.
    std::mt19937 random (1);

    const auto scribble = [&random] (std::size_t offset, std::size_t size)
    {
        std::string garbage (size, 0);
        std::ranges::generate (garbage, [&random] { return static_cast<char> (random()); });

        // Opening for reading and writing does not truncate the file, so only the chosen range of
        // the live block is overwritten.
        for (const auto& path : sharedBlockPaths())
            std::fstream (path).seekp (static_cast<std::streamoff> (offset)) << garbage;
    };

    constexpr auto returned = offsetof (PluginHostBlock, fromHost);
    // The offset of the slots is also the size of what precedes them in a ring, so it serves below
    // as the length of that part.
    constexpr auto slots = offsetof (PluginHostRing, slots);

    // In turn: the start of the block up to 1024 bytes into the reply, the head of the ring to the
    // host, the head of the returning ring, and the returned blocks themselves.
    for (const auto& [offset, size] :
         { std::pair { std::size_t { 0 }, offsetof (PluginHostBlock, reply) + 1024 },
           std::pair { offsetof (PluginHostBlock, toHost), slots }, std::pair { returned, slots },
           std::pair { returned + slots, sizeof (PluginHostRing::slots) } })
    {
        load();
        start();
        responseTo (0.5f);

        for (int block = 0; block < 20; ++block)
        {
            scribble (offset, size);
            // Only silence or proper sound may come out. NaN fails as well, because every ordered
            // comparison with it is false.
            ASSERT_LE (std::abs (send (0.5f, 0.5f)), 0.5f);
        }

        // Stops the audio, whatever state the garbage left, before the next round loads again.
        remote.release();
        settle();
    }

    load();
    // The memory must refuse to shrink: touching a mapped page beyond the end of its file raises
    // SIGBUS, which would end the main program too. Audio must work afterwards.
    EXPECT_THROW (std::filesystem::resize_file (sharedBlockPaths().at (0), 0), std::filesystem::filesystem_error);
    start();
    EXPECT_EQ (responseTo (0.5f), 0.5f);
}

TEST_F (RemotePlugin, ClosingTheEditorHidesItAndShowingBringsTheSameWindowBack)
{
    // A local display is destroyed before the fixture's remote, so the test has to clear the
    // remote itself at the end. It is created before the load, so that it exists when the host
    // starts.
    const VirtualDisplay display;
    const auto window = [&] { return display.xdotool ({ "search", "--onlyvisible", "--name", "TestEffect" }).trim(); };
    const auto isShown = [&] { return window().isNotEmpty(); };

    load();
    remote.editor (true);
    ASSERT_TRUE (waitUntil (isShown));
    // The window's number is kept, because the same name could also belong to a newly made window.
    const auto first = window();

    // On a busy machine the window manager can miss the first keys that are sent.
    display.xdotool ({ "windowactivate", "--sync", first.toStdString() });
    // The key is sent again on each try, until the window is no longer visible.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            display.xdotool ({ "key", "alt+F4" });
            return ! isShown();
        }));

    remote.editor (true);
    // An equal number means that closing had only hidden the window.
    EXPECT_TRUE (waitUntil ([&] { return window() == first; }));
    remote.editor (false);
    EXPECT_TRUE (waitUntil (std::not_fn (isShown)));
    EXPECT_EQ (remote.failure(), PluginFailure::none);

    // The host must go before its display does, or Xlib calls exit() on all of its threads at once.
    remote.clear();
    settle();
}

/** Plug-ins that others wrote, with editors that draw through OpenGL. */
TEST_F (RemotePlugin, ADebianPluginPlaysAndShowsItsEditor)
{
    const juce::File bundle ("/usr/lib/vst3/ZamComp.vst3");

    if (! bundle.isDirectory())
        GTEST_SKIP() << "zam-plugins is not installed";

    const VirtualDisplay display;
    const auto isShown = [&] {
        // The host's window carries the plug-in's name behind a prefix, so this search does not
        // match a window with the bare name.
        return display.xdotool ({ "search", "--onlyvisible", "--name", "Corvane · ZamComp" }).isNotEmpty();
    };

    ASSERT_EQ (remote.load (describeBundle (bundle), false, {}), "");
    EXPECT_EQ (remote.name(), "ZamComp");
    start();

    // A mono compressor: it hears the average, and both sides play what it returns.
    for (int block = 0; block < 8; ++block)
        play (0.5f, 0.0f);

    EXPECT_EQ (remote.inputChannels(), 1);
    // The exact gain of this compressor is not known here, so the test only asks for a clearly
    // audible signal, equal on both sides.
    EXPECT_GT (std::abs (buffer.getSample (0, blockSize - 1)), 0.01f);
    EXPECT_EQ (buffer.getSample (0, blockSize - 1), buffer.getSample (1, blockSize - 1));

    remote.editor (true);
    EXPECT_TRUE (waitUntil (isShown));
    remote.editor (false);
    EXPECT_TRUE (waitUntil (std::not_fn (isShown)));
    EXPECT_TRUE (remote.prepared()) << describe (remote.failure());

    // Audio is stopped and settled before the host is asked to go, and the host goes before the
    // local display.
    remote.release();
    settle();
    remote.clear();

#ifndef CORVANE_CHECKS_LEAKS
    // The search for leaks in a process that has loaded a graphics driver outlasts the time that a host is given.
    EXPECT_EQ (remote.diagnostics().events, 0u) << "the host did not exit by itself";
#endif
}

// A desktop's user has no real-time rights of its own, and the broker that hands them out may be slow to answer on a
// busy system bus: the host's audio must not wait for it, or the main program takes the host for hung.
TEST (PluginHostOfAnOrdinaryUser, PlaysAtOnceWhileTheBrokerOfRealTimeIsSlowToAnswer)
{
    if (const auto reason = RealtimeKitBus::unavailableBecause(); ! reason.empty())
        GTEST_SKIP() << reason;

    const RealtimeKitBus broker ("nobody", { "400" },
                                 platform::programFolder().getChildFile ("SlowBroker").getFullPathName().toStdString());
    const TempFolder temp;
    const auto host = temp.file ("host");
    // Each exec replaces the process, so the host keeps the number that the remote sees for its
    // child, and "$@" hands on the arguments unchanged. The text is written without a byte order
    // mark, which would stand before "#!" and hide it from the kernel.
    ASSERT_TRUE (host.replaceWithText ("#!/bin/sh\nexec setpriv --reuid 65534 --regid 65534 --clear-groups prlimit "
                                       "--rtprio=0:0 -- '"
                                           + PluginRemote::installedHost().getFullPathName() + "' \"$@\"\n",
                                       false, false, "\n"));
    ASSERT_TRUE (host.setExecutePermission (true));

    // The script takes the host program's place, so everything after this runs as in the other
    // tests, only without real-time rights.
    Source source { host };
    source.load();
    source.start();
    EXPECT_EQ (source.responseTo (0.5f), 0.5f);
    EXPECT_EQ (source.remote.failure(), PluginFailure::none) << describe (source.remote.failure());
}

TEST (PluginRequestQueue, AnswersEveryRequestEvenWhenFullOrClosed)
{
    PluginRequestQueue queue;
    std::vector<std::future<juce::String>> replies;

    // This posts 33 requests while nothing runs them. The queue takes 32, so the last one, number
    // 32, is turned away.
    for (int request = 0; request <= 32; ++request)
        replies.push_back (queue.post ([request] { return juce::String (request); }));

    // The refusal must already be in the future; with nobody running the queue, get would
    // otherwise block for ever.
    EXPECT_EQ (replies[32].get(), "Plugin control unavailable");
    // Runs the oldest request on this thread, which shows that the order of posting is kept.
    queue.runNext (0ms);
    EXPECT_EQ (replies[0].get(), "0");

    queue.close();

    // Goes on until the closed queue has nothing left. Request 31 must then carry the closing
    // message and not its own number, so its function was not run.
    while (queue.runNext (0ms))
        continue;

    EXPECT_EQ (replies[31].get(), "Plugin host closing");
    EXPECT_FALSE (queue.busy());
}

} // namespace
} // namespace corvane::test
