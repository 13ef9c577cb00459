#include "audio/capture/SystemAudioCapture.h"

#include "support/ForeignPlayer.h"
#include "support/SoundServer.h"

#include <gmock/gmock.h>

#include <csignal>
#include <future>
#include <numeric>

#include <unistd.h>

namespace corvane
{
namespace
{
using Category = SystemAudioCapture::Category;
using namespace std::chrono_literals;
using test::ForeignPlayer;
using test::waitUntil;
using testing::HasSubstr;

constexpr double low = 440.0, middle = 700.0, high = 1000.0, ours = 1600.0;

class Capture : public testing::Test
{
protected:
    static CaptureApplication listed (const ForeignPlayer& player)
    {
        CaptureApplication found;

        EXPECT_TRUE (waitUntil (
            [&]
            {
                for (const auto& application : SystemAudioCapture::applications())
                    if (application.processId == player.id())
                        found = application;

                return ! found.id.empty();
            }));

        return found;
    }

    static juce::StringArray pactl (std::vector<std::string> arguments)
    {
        const auto result = test::runProgram ({ "pactl", std::move (arguments) });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return juce::StringArray::fromLines (result.output.trim());
    }

    void startOn (const ForeignPlayer& player)
    {
        EXPECT_STREQ (capture.prepareApplication (listed (player)).message, "");
        EXPECT_STREQ (capture.start().message, "");
    }

    void startOnSystem()
    {
        EXPECT_STREQ (capture.prepareSystem().message, "");
        EXPECT_STREQ (capture.start().message, "");
    }

    /** Waits for a quarter of a second that is the sum of just these tones, at their full level and unbroken. */
    [[nodiscard]] bool hearsOnly (std::vector<double> tones)
    {
        constexpr std::size_t length = 12000;
        constexpr auto powerOfTone = ForeignPlayer::amplitude * ForeignPlayer::amplitude / 2;
        std::vector<float> sound;

        return waitUntil (
            [&]
            {
                for (float frame[2]; sound.size() < length && capture.read (frame);)
                    sound.push_back (frame[1]);

                if (sound.size() < length)
                    return false;

                const auto heard = std::exchange (sound, {});
                const auto power = std::inner_product (heard.begin(), heard.end(), heard.begin(), 0.0) / length;
                const auto isWhole = [&] (double hertz)
                { return std::abs (test::toneAmplitude (heard, hertz) - ForeignPlayer::amplitude) < 0.001; };

                return std::ranges::all_of (tones, isWhole)
                       && std::abs (power - (double) tones.size() * powerOfTone) < 1.0e-4;
            });
    }

    test::SoundServer server { { "speakers", "headphones" } };
    SystemAudioCapture capture;
};

TEST_F (Capture, HearsTheChosenApplicationAloneAndCanChangeIt)
{
    const ForeignPlayer first ("speakers", low), second ("speakers", high);
    listed (second);

    startOn (first);
    EXPECT_EQ (capture.format().sampleRate, 48000.0);
    EXPECT_TRUE (hearsOnly ({ low }));

    ASSERT_TRUE (waitUntil ([&] { return capture.droppedFrames() > 0; })) << "nobody reads, so the ring fills";
    EXPECT_GT (capture.capturedFrames(), capture.droppedFrames());

    ASSERT_FALSE (capture.prepareApplication (listed (second)).failed());
    float frame[2];
    EXPECT_FALSE (capture.read (frame)) << "nothing of the first is left";

    ASSERT_FALSE (capture.start().failed());
    EXPECT_EQ (capture.start().category, Category::notPrepared);
    EXPECT_TRUE (hearsOnly ({ high }));

    capture.stop();
    EXPECT_FALSE (capture.running() || capture.alive());
    EXPECT_EQ (capture.start().category, Category::notPrepared);
}

TEST_F (Capture, TheSystemIsEveryPlayerOnEveryOutputButOurselves)
{
    // Our sound also comes out of a filter in the server, as a stream that is not ours by name.
    pactl ({ "load-module", "module-remap-sink", "sink_name=equaliser", "master=speakers" });
    const auto ownChild = server.playTone ("equaliser", ours, ours, 0.25);
    ASSERT_TRUE (waitUntil ([&] { return test::peak (server.record ("speakers", 50ms).left) > 0.2f; }));

    const ForeignPlayer first ("speakers", low);
    std::optional<ForeignPlayer> second (std::in_place, "equaliser", middle);
    startOnSystem();
    EXPECT_TRUE (hearsOnly ({ low, middle }));

    const ForeignPlayer late ("headphones", high);
    EXPECT_TRUE (hearsOnly ({ low, middle, high }));

    second.reset();
    EXPECT_TRUE (hearsOnly ({ low, high }));
}

TEST_F (Capture, FollowsAnApplicationsChildrenThroughPausesAndToAnotherOutput)
{
    // The application closes its stream for the first pause: its child ends, and later another plays on.
    const test::TempFolder temp;
    const auto resume = temp.path ("resume");
    const ForeignPlayer application ("speakers", low,
                                     "$PLAY & echo $! > " + temp.path ("first") + "; wait; until [ -e " + resume
                                         + " ]; do sleep 0.05; done; $PLAY & echo $! > " + temp.path ("second")
                                         + "; wait");
    const ForeignPlayer bystander ("speakers", high);
    const auto child = [&] (const char* which)
    {
        EXPECT_TRUE (waitUntil ([&] { return temp.file (which).getSize() > 0; }));
        return temp.file (which).loadFileAsString().getIntValue();
    };

    // Zero would stop or kill our own process group, the test runner's too.
    const auto first = child ("first");
    ASSERT_GT (first, 0);
    listed (bystander);

    ASSERT_FALSE (capture.prepareApplication (identifyProcess (application.id())).failed());
    ASSERT_FALSE (capture.start().failed());
    EXPECT_TRUE (hearsOnly ({ low }));

    ::kill (first, SIGKILL);
    EXPECT_TRUE (hearsOnly ({}));
    temp.file ("resume").create();
    EXPECT_TRUE (hearsOnly ({ low }));

    // For the second pause the stream stays open and is only not fed, and meanwhile it is moved.
    const auto second = child ("second");
    ASSERT_GT (second, 0);
    ::kill (second, SIGSTOP);
    EXPECT_TRUE (hearsOnly ({}));

    for (const auto& line : pactl ({ "list", "short", "sink-inputs" }))
        pactl ({ "move-sink-input", std::to_string (line.getIntValue()), "headphones" });

    ::kill (second, SIGCONT);
    EXPECT_TRUE (hearsOnly ({ low }));
}

TEST_F (Capture, EndsWhenTheApplicationExits)
{
    std::optional<ForeignPlayer> player (std::in_place, "speakers", low);
    const auto application = listed (*player);
    startOn (*player);
    EXPECT_TRUE (capture.running() && capture.alive());

    player.reset();
    ASSERT_TRUE (waitUntil ([&] { return ! capture.running(); }));
    EXPECT_FALSE (capture.alive());

    const auto restarted = capture.start();
    EXPECT_EQ (restarted.category, Category::applicationGone);
    EXPECT_THAT (restarted.message, HasSubstr ("has exited"));
    EXPECT_THAT (capture.prepareApplication (application).message, HasSubstr ("Cannot open"));
}

TEST_F (Capture, RefusesAnotherInstanceAndOurOwnRelatives)
{
    const ForeignPlayer player ("speakers", low);
    auto earlier = listed (player);
    earlier.id =
        applicationIdPrefix + std::to_string (earlier.processId) + ":" + std::to_string (--earlier.creationTime);

    const auto result = capture.prepareApplication (earlier);
    EXPECT_EQ (result.category, Category::applicationGone);
    EXPECT_THAT (result.message, HasSubstr ("instance has changed"));

    for (const auto relative : { ::getpid(), ::getppid(), server.process().id() })
        EXPECT_EQ (capture.prepareApplication (identifyProcess ((std::uint32_t) relative)).category,
                   Category::invalidSelection);

    EXPECT_FALSE (capture.alive());
}

TEST_F (Capture, ListsEachForeignPlayerOnceAndTellsNamesakesApart)
{
    const auto ownChild = server.playTone ("speakers", ours, ours, 0.25);
    ASSERT_TRUE (waitUntil ([&] { return test::peak (server.record ("speakers", 50ms).left) > 0.2f; }));
    EXPECT_THAT (SystemAudioCapture::applications(), testing::IsEmpty());

    const ForeignPlayer first ("speakers", low);
    EXPECT_EQ (listed (first).label, "pacat");
    EXPECT_TRUE (parseApplicationId (listed (first).id));

    const ForeignPlayer second ("headphones", high);
    EXPECT_EQ (listed (second).label, "pacat [PID " + std::to_string (second.id()) + "]");

    const auto applications = SystemAudioCapture::applications();
    ASSERT_EQ (applications.size(), 2u);
    EXPECT_LT (applications[0].label, applications[1].label);
}

TEST_F (Capture, EndsWhenTheServerDies)
{
    EXPECT_TRUE (SystemAudioCapture::supported());
    startOnSystem();
    EXPECT_TRUE (hearsOnly ({}));

    server.process().kill();
    EXPECT_TRUE (waitUntil ([&] { return ! capture.running() && ! capture.alive(); }));
    EXPECT_FALSE (SystemAudioCapture::supported());
    EXPECT_EQ (capture.prepareSystem().category, Category::unsupported);
    EXPECT_EQ (capture.prepareApplication (identifyProcess ((std::uint32_t)::getpid())).category, Category::unsupported)
        << "without a server, what is chosen does not matter yet";
}

TEST_F (Capture, GivesUpOnAServerThatHangs)
{
    SystemAudioCapture prepared;
    ASSERT_FALSE (prepared.prepareSystem().failed());
    startOnSystem();
    ::kill (server.process().id(), SIGSTOP);
    ASSERT_TRUE (waitUntil ([] { return ! SystemAudioCapture::supported(); }));

    auto preparation = std::async (std::launch::async, [] { return SystemAudioCapture().prepareSystem(); });
    EXPECT_THAT (prepared.start().message, HasSubstr ("Starting system audio timed out"));
    EXPECT_THAT (preparation.get().message, HasSubstr ("activation was cancelled or timed out"));
    EXPECT_TRUE (waitUntil ([&] { return ! capture.running(); }));
}

TEST (CaptureSource, AHelperThatRunsTheSameProgramBelongsToItsParent)
{
    const test::TempFolder temp;
    const ForeignPlayer parent ("", low, "(sleep 600; true) & echo $! > " + temp.path ("helper") + "; wait");
    ASSERT_TRUE (waitUntil ([&] { return temp.file ("helper").getSize() > 0; }));
    const auto helper = (std::uint32_t) temp.file ("helper").loadFileAsString().getIntValue();

    EXPECT_THAT (applicationsOf (std::array { helper, helper, 0u }),
                 testing::ElementsAre (testing::Field (&CaptureApplication::processId, parent.id())));
}

TEST (CaptureSource, OnlyCanonicalIdentifiersAreWellFormed)
{
    for (const std::string numbers : { "12:5", "4294967295:18446744073709551615" })
        EXPECT_TRUE (parseApplicationId ("corvane:winapp:" + numbers)) << numbers;

    for (const std::string numbers : { "", "12", "012:5", "12:", ":5", "12:0", "4294967296:5", "1:18446744073709551616",
                                       "12:5x", "-1:5", "+1:5", "1:2:3" })
        EXPECT_FALSE (parseApplicationId ("corvane:winapp:" + numbers)) << numbers;

    EXPECT_FALSE (parseApplicationId (systemCaptureId));
}
} // namespace
} // namespace corvane
