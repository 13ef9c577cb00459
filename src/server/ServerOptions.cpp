/*
 * Turns the command line into a ServerOptions, or throws with a complaint for the operator.
 * parseOptions walks the arguments as pairs of name and value and finds a reader for each name in
 * a table. The readers of addresses match the whole text against a pattern first and check the
 * port's range second. Rules that join two options are checked after the loop, so the options may
 * come in any order.
 */
#include "server/ServerOptions.h"

#include <functional>
#include <map>
#include <regex>
#include <stdexcept>

namespace corvane::server
{
namespace
{
constexpr int maxPort = 65535;

// Clients ignore the URLs of a server beyond this many.
constexpr size_t maxIceUrls = 16;

void require (bool condition, const std::string& complaint)
{
    if (! condition)
        throw std::invalid_argument (complaint);
}

// The patterns let through at most five digits, so std::stoi cannot overflow: 65535 passes and
// 65536 does not. A port left out is accepted, since the URL patterns make it optional.
bool isPortOrAbsent (const std::ssub_match& digits)
{
    return ! digits.matched || std::stoi (digits) <= maxPort;
}

void readListeningAddress (const std::string& text, ServerOptions& options)
{
    // Group 1 is an IPv6 address without its brackets, group 2 a name or an IPv4 address:
    // "[::1]:8787" gives the host "::1" and the port 8787. Unlike the URL patterns, this one
    // admits port 0.
    static const std::regex form (R"((?:\[([0-9A-Fa-f:.]+)\]|([\w.-]+)):(\d{1,5}))");
    std::smatch parts;
    require (std::regex_match (text, parts, form) && isPortOrAbsent (parts[3]), "--listen takes HOST:PORT");

    options.host = parts[1].matched ? parts[1] : parts[2];
    options.port = std::stoi (parts[3]);
}

std::string readPublicUrl (const std::string& text)
{
    static const std::regex form (R"((https?://(?:\[[0-9A-Fa-f:.]+\]|[\w.-]+)(?::([1-9]\d{0,4}))?)/*)");
    std::smatch parts;
    require (std::regex_match (text, parts, form) && isPortOrAbsent (parts[2]),
             "--public-url takes https://HOST[:PORT], without a path");
    return parts[1];
}

// A single URL that libwebrtc cannot parse would fail every connection of every client.
void addIceUrl (std::vector<std::string>& urls, const std::string& scheme, const std::string& text)
{
    // Not static like the patterns above, because the scheme is part of it and differs between
    // calls.
    const std::regex form (scheme
                           + R"(s?:(\[[0-9A-Fa-f:.]+\]|[\w.-]{1,253})(?::([1-9]\d{0,4}))?(\?transport=(udp|tcp))?)");
    std::smatch parts;
    require (std::regex_match (text, parts, form) && isPortOrAbsent (parts[2]),
             "--" + scheme + " takes " + scheme + ":HOST[:PORT]");
    // STUN and TURN URLs fill separate lists, each with this limit: the 16th is taken, the 17th
    // refused.
    require (urls.size() < maxIceUrls, "too many --" + scheme + " options");
    urls.push_back (text);
}
} // namespace

std::string ServerOptions::listeningUrl (int boundPort) const
{
    const bool isIpv6 = host.find (':') != std::string::npos;
    return (usesTls() ? "https://" : "http://") + (isIpv6 ? "[" + host + "]" : host) + ":" + std::to_string (boundPort);
}

ServerOptions parseOptions (std::span<const std::string> arguments)
{
    ServerOptions options;

    // The readers write straight into `options`. Giving --stun or --turn again adds a URL; for the
    // others the last value wins.
    const std::map<std::string, std::function<void (const std::string&)>> readers {
        { "--listen", [&] (auto& value) { readListeningAddress (value, options); } },
        { "--public-url", [&] (auto& value) { options.publicUrl = readPublicUrl (value); } },
        { "--cert", [&] (auto& value) { options.certificateFile = value; } },
        { "--key", [&] (auto& value) { options.keyFile = value; } },
        { "--stun", [&] (auto& value) { addIceUrl (options.stunUrls, "stun", value); } },
        { "--turn", [&] (auto& value) { addIceUrl (options.turnUrls, "turn", value); } },
        { "--turn-secret-file", [&] (auto& value) { options.turnSecretFile = value; } },
    };

    for (size_t i = 0; i < arguments.size(); i += 2)
    {
        const auto& name = arguments[i];

        // Returns before the pair rules below, and whatever follows --help is not looked at.
        if (name == "--help")
        {
            options.help = true;
            return options;
        }

        require (readers.contains (name), "unknown option " + name);
        // Refusing an empty value lets the checks after the loop take "empty" to mean "not given".
        require (i + 1 < arguments.size() && ! arguments[i + 1].empty(), name + " needs a value");
        readers.at (name) (arguments[i + 1]);
    }

    require (options.certificateFile.empty() == options.keyFile.empty(), "--cert and --key go together");
    require (options.turnUrls.empty() == options.turnSecretFile.empty(), "--turn and --turn-secret-file go together");
    return options;
}

std::string_view usageText()
{
    return R"(Usage: CorvaneMeetingServer [OPTION]...
Lets Corvane clients find each other. Rooms live in memory; sound and pictures never pass through here.

  --listen HOST:PORT       where to listen (default 127.0.0.1:8787; port 0 takes a free one)
  --public-url URL         the address written into invitations (default: the listening address)
  --cert FILE --key FILE   serve HTTPS with this PEM certificate chain and private key
  --stun URL               a STUN server for the clients, e.g. stun:example.org:3478 (repeatable)
  --turn URL               a TURN server for the clients, e.g. turn:example.org:3478?transport=tcp (repeatable)
  --turn-secret-file FILE  holds coturn's static-auth-secret, from which time-limited credentials are made
  --help                   show this text

Clients accept plain HTTP only on loopback, so a meeting between two machines needs HTTPS.
)";
}
} // namespace corvane::server
