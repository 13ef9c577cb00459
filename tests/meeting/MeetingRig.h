#pragma once

#include "meeting/Member.h"
#include "support/MeetingServer.h"
#include "support/Wait.h"

#include <optional>

namespace corvane::test
{

/** For tests that make peer connections, which must not see the machine's real network. */
class PrivateNetworkTest : public testing::Test
{
protected:
    void SetUp() override;
};

/** Waits until each hears the other's new sound. */
testing::AssertionResult hearEachOther (Member& one, Member& other);

/** A whole meeting: the real server, real sessions, real peer connections. */
class MeetingRig : public PrivateNetworkTest
{
protected:
    /** Needed only for a server with options, or one that must start before something else. */
    void startServer (const std::vector<std::string>& options = {}) { server.emplace (options); }

    /** A new member that is in no meeting yet. It lives to the end of the test. */
    Member& addMember (double sampleRate = 48000.0);

    /** Opens the meeting, as its teacher, and returns once admitted. Throws when that fails. */
    Member& host (Member&);
    Member& host() { return host (addMember()); }

    /** Starts joining as a student; see Member::connectsTo(). */
    Member& join (Member&);
    Member& join() { return join (addMember()); }

    static constexpr std::uint64_t diagnosticSession = 7;

    bool forceRelay = false;
    std::optional<MeetingServer> server;
    juce::String invitation;
    std::deque<Member> members;
};

} // namespace corvane::test
