#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::server
{
/** The server's command line. */
struct ServerOptions
{
    std::string host = "127.0.0.1"; // an IPv6 address is kept without its brackets
    int port = 8787;                // 0 lets the system choose
    std::string publicUrl;          // without a trailing slash; empty means the listening address
    std::string certificateFile, keyFile;
    std::vector<std::string> stunUrls, turnUrls;
    std::string turnSecretFile;
    bool help = false;

    bool usesTls() const { return ! certificateFile.empty(); }

    /** The address as a client would write it, given the port that was really bound. */
    std::string listeningUrl (int boundPort) const;
};

/** Throws std::invalid_argument, whose text is meant for the operator. */
ServerOptions parseOptions (std::span<const std::string> arguments);

std::string_view usageText();
} // namespace corvane::server
