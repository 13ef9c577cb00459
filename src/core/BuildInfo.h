#pragma once

/** Facts fixed when the program is built. Their values live in one source file, so a new commit recompiles only that. */
namespace corvane::build
{

extern const char* const version;
extern const int number;

/** The name of this line of releases, shown beside the version. */
extern const char* const channel;

/** The commit, as 40 lower-case hexadecimal digits; all zeros when built outside a repository. */
extern const char* const sourceRevision;

/** The meeting server of a first run, and the only origin of updates. */
extern const char* const defaultServer;

/** The key that verifies update manifests; empty when this build takes no updates. */
extern const char* const updatePublicKey;

} // namespace corvane::build
