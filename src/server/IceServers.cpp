#include "server/IceServers.h"

#include "server/Secret.h"

#include <openssl/hmac.h>

#include <array>
#include <chrono>
#include <fstream>

namespace corvane::server
{
namespace
{
// Clients fetch new credentials every 30 minutes, but a relay in use keeps the ones it was opened with.
constexpr std::chrono::hours credentialLifetime { 12 };

/** coturn's "expiry:name". The name is random because coturn logs it, and counts quotas by it. */
std::string makeTurnUsername()
{
    using Clock = std::chrono::system_clock;
    return std::to_string (Clock::to_time_t (Clock::now() + credentialLifetime)) + ":" + Secret().text();
}

std::string makeTurnPassword (const std::string& secret, const std::string& username)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int size = 0;
    const auto* message = reinterpret_cast<const unsigned char*> (username.data());

    if (! HMAC (EVP_sha1(), secret.data(), (int) secret.size(), message, username.size(), digest.data(), &size))
        throw std::runtime_error ("HMAC-SHA1 is not available");

    return toBase64 ({ digest.data(), size });
}
} // namespace

nlohmann::json IceServers::describe() const
{
    auto servers = nlohmann::json::array();

    if (! stunUrls.empty())
        servers.push_back ({ { "urls", stunUrls } });

    if (! turnUrls.empty())
    {
        const auto username = makeTurnUsername();
        servers.push_back ({ { "urls", turnUrls },
                             { "username", username },
                             { "credential", makeTurnPassword (turnSecret, username) } });
    }

    return servers;
}

std::string readTurnSecret (const std::string& path)
{
    std::ifstream file (path);
    std::string secret;
    std::getline (file, secret);
    secret.erase (secret.find_last_not_of (" \t\r") + 1);

    if (secret.empty())
        throw std::runtime_error ("cannot read a TURN secret from " + path);

    return secret;
}
} // namespace corvane::server
