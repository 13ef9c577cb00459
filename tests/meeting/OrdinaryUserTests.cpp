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

// JACK's library leaves this behind for each user whose program loads it, as ours does to look for a server.
constexpr auto nobodysJackFolder = "/dev/shm/jack_db-65534";

struct Scheduling
{
    int policy = SCHED_OTHER, priority = 0; ///< the real-time priority, 0 for an ordinary thread

    bool operator== (const Scheduling&) const = default;
};

/** The scheduling of each audio thread of the process, as the kernel accounts for it. */
std::map<std::string, Scheduling> schedulingOf (int process)
{
    std::map<std::string, Scheduling> found;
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

        // The 40th and 41st fields; those after the name begin with the 3rd.
        if (constexpr std::size_t priorityField = 40 - 3, policyField = 41 - 3;
            std::ranges::count (audioThreads, name) > 0 && fields.size() > policyField)
            found[name] = { std::stoi (fields[policyField]), std::stoi (fields[priorityField]) };
    }

    return found;
}

std::map<std::string, Scheduling> allWith (Scheduling scheduling)
{
    std::map<std::string, Scheduling> all;

    for (const auto& name : audioThreads)
        all[name] = scheduling;

    return all;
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

    void TearDown() override
    {
        guest.reset();

        if (std::error_code ignored; leftJackFolder)
            std::filesystem::remove_all (nobodysJackFolder, ignored);

        MeetingRig::TearDown();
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
            leftJackFolder = ! std::filesystem::exists (nobodysJackFolder);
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

    /** Waits for the audio threads to be scheduled so, and says how they are if they are not. */
    testing::AssertionResult audioThreadsRunWith (Scheduling wanted) const
    {
        if (waitUntil ([&] { return schedulingOf (guest->id()) == allWith (wanted); }))
            return testing::AssertionSuccess();

        auto failure = testing::AssertionFailure();

        for (const auto& [name, found] : schedulingOf (guest->id()))
            failure << name << ": policy " << found.policy << ", priority " << found.priority << "\n";

        return failure;
    }

    /** With the broker started with these options, the guest's audio threads run at this priority. */
    void expectRealTimeFromBroker (const std::vector<std::string>& brokerOptions, int priority)
    {
        if (const auto reason = RealtimeKitBus::unavailableBecause(); ! reason.empty())
            GTEST_SKIP() << reason;

        const RealtimeKitBus broker (nobody, brokerOptions);
        ASSERT_NO_FATAL_FAILURE (startGuest());

        EXPECT_TRUE (meetingWorks());
        EXPECT_THAT (ownerOf (guest->id()), testing::StartsWith (std::string ("Uid:\t") + nobodysIds));
        EXPECT_TRUE (audioThreadsRunWith ({ SCHED_RR, priority })) << broker.log();
    }

    const SoundServer sound { { "headphones" } };
    const PrivateHome guestHome;
    TempFolder temp;
    std::unique_ptr<platform::ChildProcess> guest;
    bool leftJackFolder = false;
};

TEST_F (OrdinaryUser, IsGrantedRealTimeForTheMeetingPumpAndTheAudioCallbackByTheDesktopsBroker)
{
    expectRealTimeFromBroker ({}, 5);
}

TEST_F (OrdinaryUser, AsksTheBrokerForNoHigherPriorityThanItGrants)
{
    expectRealTimeFromBroker ({ "--max-realtime-priority=3" }, 3);
}

TEST_F (OrdinaryUser, WithoutTheBrokerHasAMeetingAtNormalPriority)
{
    // Not the machine's own system bus, on which a desktop runs the broker: one that is not there.
    const ScopedVariable noBus { "DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + temp.path ("no-bus") };
    ASSERT_NO_FATAL_FAILURE (startGuest());

    EXPECT_TRUE (meetingWorks());
    EXPECT_TRUE (audioThreadsRunWith ({ SCHED_OTHER, 0 }));
}

} // namespace
} // namespace corvane::test
