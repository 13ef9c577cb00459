#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace corvane::server
{
/** The STUN and TURN servers that clients are told about. */
struct IceServers
{
    std::vector<std::string> stunUrls, turnUrls;
    std::string turnSecret; // shared with coturn; clients only ever see what is derived from it

    /** The "iceServers" array of a reply, with fresh time-limited TURN credentials. */
    nlohmann::json describe() const;
};

/** The first line of the file. Throws std::runtime_error when there is none. */
std::string readTurnSecret (const std::string& path);
} // namespace corvane::server
