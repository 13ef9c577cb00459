#include "meeting/MeetingRig.h"
#include "support/PrivateHome.h"
#include "support/RealtimeKitBus.h"
#include "support/SoundServer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sched.h>
#include <sys/stat.h>

namespace corvane::test
{
namespace
{

// As the guest names them: the meeting's audio pump, and the thread that JUCE's ALSA device calls us on.
const std::vector<std::string> audioThreads { "audio pump", "JUCE ALSA" };

// On Debian, the account of no one.
constexpr auto nobody = "nobody", nobodysIds = "65534";

/** The scheduling policy of each named thread of the process, as the kernel accounts for it. */
std::map<std::string, int> policiesOf (int process, const std::vector<std::string>& names)
{
    std::map<std::string, int> policies;
    std::error_code ignored;

    for (const auto& task :
         std::filesystem::directory_iterator ("/proc/" + std::to_string (process) + "/task", ignored))
    {
        std::ifstream file (task.path() / "stat");
        const std::string stat { std::istreambuf_iterator<char> (file), {} };
        const auto nameStart = stat.find ('('), nameEnd = stat.rfind (')');

        if (nameStart == std::string::npos || nameEnd == std::string::npos)
            continue;

        const auto name = stat.substr (nameStart + 1, nameEnd - nameStart - 1);
        std::istringstream rest (stat.substr (nameEnd + 1));
        const std::vector<std::string> fields { std::istream_iterator<std::string> (rest), {} };

        // The policy is the 41st field; those after the name begin with the 3rd.
        if (constexpr std::size_t policyField = 41 - 3;
            std::ranges::count (names, name) > 0 && fields.size() > policyField)
            policies[name] = std::stoi (fields[policyField]);
    }

    return policies;
}

std::map<std::string, int> allWith (int policy)
{
    std::map<std::string, int> policies;

    for (const auto& name : audioThreads)
        policies[name] = policy;

    return policies;
}

std::string ownerOf (int process)
{
    std::ifstream status ("/proc/" + std::to_string (process) + "/status");

    for (std::string line; std::getline (status, line);)
        if (line.starts_with ("Uid:"))
            return line;

    return {};
}

/** A meeting that a guest joins from a desktop: the whole engine on a real sound device, in a process of its own,
    with no real-time rights of its own, as a Debian desktop's user has none. Run as root, the guest is nobody. */
class OrdinaryUser : public MeetingRig
{
protected:
    void SetUp() override
    {
        MeetingRig::SetUp();

        if (! IsSkipped())
            host();
    }

    void startGuest()
    {
        sound.offerDevicesIn (guestHome.folder());
        std::vector<std::string> command {
            "prlimit",
            "--rtprio=0:0",
            "--",
            platform::programFolder().getChildFile ("DesktopGuest").getFullPathName().toStdString(),
            invitation.toStdString(),
            SoundServer::outputName ("headphones").toStdString()
        };

        if (isRootOfTheMachine())
        {
            for (const auto* variable : { "PULSE_SERVER", "DBUS_SYSTEM_BUS_ADDRESS" })
            {
                const auto address = juce::String (std::getenv (variable)).fromFirstOccurrenceOf (":", false, false);
                openWayTo (address.startsWith ("path=") ? address.substring (5) : address);
            }

            openWayTo (guestHome.folder());
            ASSERT_EQ (runProgram ({ "chown", { "-R", std::string (nobodysIds) + ":" + nobodysIds, guestHome.path() } })
                           .exitCode,
                       0);
            command.insert (command.begin(),
                            { "setpriv", "--reuid", nobodysIds, "--regid", nobodysIds, "--clear-groups" });
        }

        guest = startProgram ({ .program = command.front(),
                                .arguments = { command.begin() + 1, command.end() },
                                .environment = guestHome.environment(),
                                .outputFile = temp.path ("guest") });
    }

    /** The meeting works for the guest when it hears the host. */
    testing::AssertionResult meetingWorks() const
    {
        const auto said = [&] { return temp.file ("guest").loadFileAsString(); };

        if (! waitUntil ([&] { return said().contains ("connected") || ! guest->isRunning(); }, 60s)
            || ! said().contains ("connected"))
            return testing::AssertionFailure() << "the guest said: " << said();

        if (! members.front().connectsTo (1))
            return testing::AssertionFailure() << "the host does not see the guest";

        double heard = 0;

        if (! waitUntil (
                [&]
                {
                    heard = steadyToneAmplitude (sound.record ("headphones", 400ms).left, members.front().leftHz);
                    return heard > Member::toneLevel / 4;
                }))
            return testing::AssertionFailure() << "the guest hears the host at " << heard;

        return testing::AssertionSuccess();
    }

    /** Waits for the audio threads to have that policy, and says which they have if they do not. */
    testing::AssertionResult audioThreadsRunWith (int policy) const
    {
        if (waitUntil ([&] { return policiesOf (guest->id(), audioThreads) == allWith (policy); }))
            return testing::AssertionSuccess();

        auto failure = testing::AssertionFailure();

        for (const auto& [name, found] : policiesOf (guest->id(), audioThreads))
            failure << name << ": policy " << found << "\n";

        return failure;
    }

    const SoundServer sound { { "headphones" } };
    const PrivateHome guestHome;
    TempFolder temp;
    std::unique_ptr<platform::ChildProcess> guest;
};

TEST_F (OrdinaryUser, IsGrantedRealTimeForTheMeetingPumpAndTheAudioCallbackByTheDesktopsBroker)
{
    if (const auto reason = RealtimeKitBus::unavailableBecause(); ! reason.empty())
        GTEST_SKIP() << reason;

    const RealtimeKitBus broker (nobody);
    ASSERT_NO_FATAL_FAILURE (startGuest());

    EXPECT_TRUE (meetingWorks());
    EXPECT_THAT (ownerOf (guest->id()), testing::StartsWith (std::string ("Uid:\t") + nobodysIds));
    EXPECT_TRUE (audioThreadsRunWith (SCHED_RR)) << broker.log();
}

TEST_F (OrdinaryUser, WithoutTheBrokerHasAMeetingAtNormalPriority)
{
    ASSERT_NO_FATAL_FAILURE (startGuest());

    EXPECT_TRUE (meetingWorks());
    EXPECT_TRUE (audioThreadsRunWith (SCHED_OTHER));
}

} // namespace
} // namespace corvane::test
