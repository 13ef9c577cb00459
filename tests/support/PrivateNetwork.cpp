/*
 * Moves the test process into a network namespace of its own and then runs nft and ip there to
 * filter packets or add an interface. The flag entered joins the two halves: enterPrivateNetwork
 * sets it, and configure throws while it is false. Constructors pass each result to require, while
 * destructors ignore theirs, since an exception that leaves a destructor ends the program.
 */
#include "support/PrivateNetwork.h"

#include "platform/Descriptor.h"
#include "support/Programs.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace corvane::test
{
namespace
{

constinit bool entered = false;

bool writeProcessFile (const std::string& name, const std::string& text)
{
    // The flush brings a write that the kernel refuses to light in good(); the destructor would
    // swallow it.
    return (std::ofstream ("/proc/self/" + name) << text << std::flush).good();
}

/** We become root in there, so that the programs we start may configure the network too. */
bool unshareWithUser()
{
    // Read before unshare, as in a new user namespace without maps the ids no longer show.
    const auto user = std::to_string (geteuid()), group = std::to_string (getegid());

    // An unprivileged process may write gid_map only after it has denied setgroups. User 1000
    // gives the map "0 1000 1".
    return unshare (CLONE_NEWUSER | CLONE_NEWNET) == 0 && writeProcessFile ("setgroups", "deny")
           && writeProcessFile ("uid_map", "0 " + user + " 1") && writeProcessFile ("gid_map", "0 " + group + " 1");
}

bool raiseLoopback()
{
    const platform::Descriptor control (socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq request { .ifr_ifrn = { "lo" } };
    request.ifr_flags = IFF_UP;
    return ioctl (control.get(), SIOCSIFFLAGS, &request) == 0;
}

RunResult configure (const std::string& program, const std::string& command)
{
    if (! entered)
        throw std::logic_error ("this would change the machine's own network");

    return runProgram ({ "/bin/sh", { "-c", "PATH=$PATH:/usr/sbin; " + program + " " + command } });
}

void require (const RunResult& result)
{
    if (result.exitCode != 0)
        throw std::runtime_error (result.output.toStdString());
}

} // namespace

bool enterPrivateNetwork()
{
    entered = entered || ((unshare (CLONE_NEWNET) == 0 || unshareWithUser()) && raiseLoopback());
    return entered;
}

// The random name lets several filters live at once, each removing only its own table.
PacketFilter::PacketFilter (const std::string& match) : table ("inet t" + juce::Uuid().toString().toStdString())
{
    require (configure ("nft", "'table " + table + " { chain in { type filter hook input priority 0; " + match
                                   + " drop; }; }'"));
}

PacketFilter::~PacketFilter()
{
    configure ("nft", "delete table " + table);
}

NetworkInterface::NetworkInterface (const std::vector<std::string>& addresses)
{
    require (configure ("ip", "link add eth0 type veth peer name far0"));

    for (const auto& address : addresses)
        require (configure ("ip", "address add " + address + "/24 dev eth0"));

    require (configure ("ip", "link set eth0 addrgenmode none up"));
    require (configure ("ip", "link set far0 addrgenmode none up"));
}

NetworkInterface::~NetworkInterface()
{
    // Deleting one end of a veth pair removes far0 too.
    configure ("ip", "link delete eth0");
}

} // namespace corvane::test
