/*
 * Runs the real host and scan programs as child processes and judges them by exit codes, by the
 * status words in shared memory and by what /proc says of them. The host fixture starts a host and
 * loads the test effect before each test, then writes parameters into the shared block and issues
 * one command at a time. Blocks of audio are pushed into the ring by hand, so a test can break the
 * sequence or leave the output unread. The scan tests start the test driver, which writes the
 * plug-in types it finds to an XML file.
 */
#include "core/Text.h"
#include "plugins/PluginHostChannel.h"
#include "plugins/PluginRemote.h"
#include "plugins/PluginScanChild.h"
#include "support/Programs.h"
#include "support/TempFolder.h"
#include "support/TestPlugins.h"

#include <gmock/gmock.h>

#include <csignal>
#include <fstream>

namespace corvane::test
{
namespace
{

std::string readProcessFile (int processId, const std::string& name)
{
    // If the file cannot be opened, nothing is inserted and the result is empty, which is also how
    // a vanished process reads.
    std::stringstream text;
    text << std::ifstream ("/proc/" + std::to_string (processId) + "/" + name).rdbuf();
    return text.str();
}

TEST (PluginHostProgram, TellsByItsExitCodeWhatWasWrongWithItsStart)
{
    const auto memory = platform::SharedMemory::create ("block", sizeof (PluginHostBlock));
    const auto tooSmall = platform::SharedMemory::create ("small", 4096);
    const platform::SharedEvent audio, command;
    // The block is constructed inside the shared mapping, so the host sees its initial values,
    // among them the version.
    auto& block = *new (memory->data()) PluginHostBlock;

    const auto exitCodeWith = [&] (const std::function<void (std::vector<std::string>&)>& change)
    {
        auto options =
            hostCommandLine (PluginRemote::installedHost(), memory->handle(), audio.handle(), command.handle());
        // The small memory has to be inherited too. Otherwise its handle would mean nothing in the
        // child, and the test would not reach the check of the size.
        options.inheritedDescriptors.push_back (tooSmall->handle());
        change (options.arguments);
        return runProgram (options).exitCode;
    };

    // Exit code 2 stands for a command line that cannot be understood, 3 for one that reads well
    // but leads to unusable memory.
    EXPECT_EQ (exitCodeWith ([] (auto& arguments) { arguments.pop_back(); }), 2);
    EXPECT_EQ (exitCodeWith ([] (auto& arguments) { arguments[0] = "--worker"; }), 2);

    // Covers empty text, no digits, trailing text, a negative number and one too large for 32
    // bits.
    for (const auto* notAHandle : { "", "x", "5x", "-1", "99999999999" })
        EXPECT_EQ (exitCodeWith ([&] (auto& arguments) { arguments[2] = notAHandle; }), 2) << notAHandle;

    EXPECT_EQ (exitCodeWith ([] (auto& arguments) { arguments[1] = "900"; }), 3);
    EXPECT_EQ (exitCodeWith ([&] (auto& arguments) { arguments[1] = std::to_string (tooSmall->handle()); }), 3);

    // Comes last because the mapping is shared and stays changed: every later start would end with
    // 3.
    block.version = 1;
    EXPECT_EQ (exitCodeWith ([] (auto&) {}), 3);
}

struct PluginHost : testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (channel.start (PluginRemote::installedHost()));
        channel.writePlugin (testEffect(), false, {});
        ASSERT_EQ (statusOf (PluginHostCommand::load), PluginHostStatus::ok);
    }

    PluginHostStatus statusOf (PluginHostCommand command)
    {
        channel.command (command, [] { return false; });
        // The status belongs to this command only once its sequence number is acknowledged; before
        // that it could be left from the previous one.
        EXPECT_EQ (channel.block().acknowledged, channel.block().sequence);
        return channel.block().status;
    }

    PluginHostStatus prepareFor (double rate, int blockSize)
    {
        channel.writeFormat (rate, blockSize);
        return statusOf (PluginHostCommand::prepare);
    }

    PluginHostChannel channel;
};

TEST_F (PluginHost, RefusesBadCommandsAndGoesOnServing)
{
    using enum PluginHostCommand;
    using enum PluginHostStatus;

    EXPECT_EQ (statusOf (static_cast<PluginHostCommand> (99)), invalid);
    // The XML is cut short, and the byte 0xff never occurs in UTF-8.
    channel.block().writeDescription ("<PLUGIN name=\"\xff");
    EXPECT_EQ (statusOf (load), invalid);
    // Restores a good description, so that the state length, one byte over 16 MiB, is the only
    // thing wrong.
    channel.writePlugin (testEffect(), false, {});
    channel.block().stateLength = 16'777'217;
    EXPECT_EQ (statusOf (load), invalid);
    channel.block().program = 3;
    EXPECT_EQ (statusOf (program), invalid);

    // Each limit is exceeded alone, then both are met exactly. That this succeeds also shows that
    // the refused loads left the first plug-in in place.
    EXPECT_EQ (prepareFor (768'001.0, 4096), invalid);
    EXPECT_EQ (prepareFor (768'000.0, 4097), invalid);
    EXPECT_EQ (prepareFor (768'000.0, 4096), ok);

    // Program 0 exists, so it is refused only because the plug-in is prepared. The snapshot is
    // refused for the same reason and works after the release.
    channel.block().program = 0;
    EXPECT_EQ (statusOf (program), invalid);
    EXPECT_EQ (statusOf (snapshot), invalid);
    EXPECT_EQ (statusOf (release), ok);
    EXPECT_EQ (statusOf (snapshot), ok);
    EXPECT_FALSE (channel.readState().value().isEmpty());

    // The latency may last two seconds: 16000 samples at 8000 Hz, so 16001 is one too many, but
    // exactly 16001 at 8000.5 Hz.
    channel.writePlugin (testEffect(), false, testEffectState ({ .latency = 16'001 }));
    EXPECT_EQ (statusOf (load), ok);
    EXPECT_EQ (prepareFor (8000.0, 64), latencyInvalid);
    EXPECT_EQ (prepareFor (8000.5, 64), ok);
}

TEST_F (PluginHost, StopsItsAudioAtARepeatedBlockAndAtAFullRing)
{
    auto& shared = channel.block();

    const auto send = [&] (std::uint64_t sequence)
    {
        const PluginAudioBlock block { shared.nonce, 1, sequence, (sequence - 1) * 64, 64 };
        // Read before the push, or a quick host could finish first and the wait would never see
        // the count rise.
        const auto processedBefore = shared.processed.load();
        shared.toHost.push (block);
        channel.wakeAudio();
        EXPECT_TRUE (waitUntil (
            [&] { return shared.processed > processedBefore || shared.audioStatus != PluginHostStatus::ok; }));
    };

    prepareFor (48000.0, 64);
    send (1);
    // The same sequence number again: the host must stop there, leaving the count at 1.
    send (1);
    EXPECT_EQ (shared.audioStatus, PluginHostStatus::invalid);
    EXPECT_EQ (shared.processed, 1);

    // Preparing again clears the fault and the counters and lets the sequence restart at 1.
    prepareFor (48000.0, 64);

    // Nobody takes the output, so 15 processed blocks fill the returning ring and the sixteenth is
    // dropped.
    for (std::uint64_t sequence = 1; sequence <= 16; ++sequence)
        send (sequence);

    EXPECT_EQ (shared.audioStatus, PluginHostStatus::overflow);
    EXPECT_EQ (shared.processed, 15);
    EXPECT_EQ (shared.dropped, 1);
}

TEST_F (PluginHost, WouldLeaveNoCoreDumpAndExitsWithZeroWhenAsked)
{
    // Both the soft and the hard limit must be zero, so the host cannot raise it again.
    EXPECT_THAT (readProcessFile (channel.processId(), "limits"), testing::ContainsRegex ("core file size +0 +0"));
    prepareFor (48000.0, 64);

    // Sent as a plain command, so that a slow machine does not make the channel kill the host.
    statusOf (PluginHostCommand::shutdown);
    ASSERT_TRUE (waitUntil ([this] { return ! channel.isRunning(); }));
    channel.shutdown();
    EXPECT_EQ (channel.history().exitCode, 0);
}

int scan (const std::string& format, const juce::File& bundle, const std::string& output)
{
    return runProgram ({ pluginTestDriver().getFullPathName().toStdString(),
                         { scanPluginOption, format, bundle.getFullPathName().toStdString(), output } })
        .exitCode;
}

TEST (PluginHostProgram, DiesWithAKilledMainProgram)
{
    const TempFolder temp;
    ASSERT_EQ (scan ("VST3", testBundle ("TestEffect"), temp.path ("types")), 0);
    const auto main = startProgram ({ pluginTestDriver().getFullPathName().toStdString(),
                                      { "--hold-plugin", temp.path ("types"), temp.path ("host") } });
    ASSERT_TRUE (waitUntil ([&] { return temp.file ("host").exists(); }));

    // A dead process has no command line, even while it waits to be collected.
    const auto host = temp.file ("host").loadFileAsString().getIntValue();
    const auto hostIsGone = [host] { return readProcessFile (host, "cmdline").empty(); };
    // Also guards the process number: had the file yielded 0, there would be no such process and
    // the host would seem gone from the start.
    ASSERT_FALSE (hostIsGone());

    // SIGKILL cannot be caught, so the main program gets no chance to end the host itself.
    kill (main->id(), SIGKILL);
    EXPECT_TRUE (waitUntil (hostIsGone));
}

TEST (PluginScanChild, TellsByItsExitCodeWhatItWrote)
{
    const TempFolder temp;
    const auto output = temp.file ("types.xml");

    // The format name is case-sensitive, and an unknown one ends the scan before anything is
    // written.
    EXPECT_EQ (scan ("vst3", testBundle ("TestEffect"), temp.path ("types.xml")), 3);
    EXPECT_FALSE (output.exists());

    EXPECT_EQ (scan ("VST3", testBundle ("TestInstrument"), temp.path ("types.xml")), 0);
    const auto types = juce::parseXMLIfTagMatches (output, "PLUGINS");
    ASSERT_TRUE (types != nullptr && types->getNumChildElements() == 1);
    EXPECT_EQ (types->getChildByName ("PLUGIN")->getStringAttribute ("isInstrument"), "1");

    // Finding nothing gives 2 but still writes a list, an empty one that replaces the instrument
    // found before.
    temp.file ("Empty.vst3").createDirectory();
    EXPECT_EQ (scan ("VST3", temp.file ("Empty.vst3"), temp.path ("types.xml")), 2);
    EXPECT_EQ (juce::parseXML (output)->getNumChildElements(), 0);

    // A path below a regular file cannot be created, so failing to write also gives 2.
    EXPECT_EQ (scan ("VST3", testBundle ("TestEffect"), temp.path ("types.xml/below-a-file")), 2);
}

} // namespace
} // namespace corvane::test
