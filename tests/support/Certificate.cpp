/*
 * Runs the openssl program once to write a key and a certificate signed with it into the object's
 * own folder, and throws with the program's output when that fails.
 */
#include "support/Certificate.h"

#include "support/Programs.h"

namespace corvane::test
{

Certificate::Certificate (const std::string& names)
{
    // The names go into subjectAltName because clients match the host against it. -nodes leaves
    // the key without a passphrase, so nothing has to ask for one.
    const auto made = runProgram ({ "openssl",
                                    { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                                      "-days", "2", "-subj", "/CN=Corvane tests", "-addext", "subjectAltName=" + names,
                                      "-keyout", keyFile(), "-out", certificateFile() } });

    if (made.exitCode != 0)
        throw std::runtime_error ("cannot make a certificate: " + made.output.toStdString());
}

} // namespace corvane::test
