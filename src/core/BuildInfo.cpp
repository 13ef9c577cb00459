/*
 * Gives the build's constants their values, mostly from macros; the header's extern gives these
 * const objects external linkage.
 */
#include "core/BuildInfo.h"

#include "SourceRevision.h"

namespace corvane::build
{

const char* const version = CORVANE_VERSION;
const int number = CORVANE_BUILD_NUMBER;
const char* const channel = "Ostrel";
const char* const sourceRevision = CORVANE_SOURCE_REVISION;
const char* const defaultServer = CORVANE_DEFAULT_SERVER;
const char* const updatePublicKey = CORVANE_UPDATE_PUBLIC_KEY;

} // namespace corvane::build
