#pragma once

#include "support/TempFolder.h"

namespace corvane::test
{

/** A new self-signed TLS certificate. Clients trust it only while SSL_CERT_FILE names certificateFile(). */
class Certificate
{
public:
    explicit Certificate (const std::string& names = "IP:127.0.0.1,DNS:localhost");

    std::string certificateFile() const { return temp.path ("certificate.pem"); }
    std::string keyFile() const { return temp.path ("key.pem"); }

private:
    TempFolder temp;
};

} // namespace corvane::test
