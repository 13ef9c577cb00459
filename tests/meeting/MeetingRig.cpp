#include "meeting/MeetingRig.h"

#include "support/PrivateNetwork.h"

namespace corvane::test
{
namespace
{

// Before main(), while this is the only thread.
const bool hasPrivateNetwork = enterPrivateNetwork();

} // namespace

testing::AssertionResult hearEachOther (Member& one, Member& other)
{
    one.forgetSound();
    other.forgetSound();
    const auto oneWay = one.hears (other);
    return oneWay ? other.hears (one) : oneWay;
}

void PrivateNetworkTest::SetUp()
{
    if (! hasPrivateNetwork)
        GTEST_SKIP() << "this user may not create a network namespace";
}

Member& MeetingRig::addMember (double sampleRate)
{
    return members.emplace_back (int (members.size()), sampleRate);
}

Member& MeetingRig::host (Member& member)
{
    if (! server)
        startServer();

    EXPECT_TRUE (member.session.host (server->url(), forceRelay, member.name, "teacher", diagnosticSession));
    EXPECT_TRUE (member.reaches ([] (const auto& s) { return s.live || ! s.active; }));

    if (const auto snapshot = member.snapshot(); ! snapshot.live)
        throw std::runtime_error ("not admitted: " + snapshot.lastError.toStdString());

    invitation = member.snapshot().inviteUrl;
    return member;
}

Member& MeetingRig::join (Member& member)
{
    EXPECT_TRUE (member.session.join (invitation, forceRelay, member.name, "student", diagnosticSession));
    return member;
}

} // namespace corvane::test
