#pragma once

namespace corvane::platform
{

/** From now on a crash just ends this process: no dump is written and no crash reporter holds it up. */
void disableCrashDumps();

} // namespace corvane::platform
