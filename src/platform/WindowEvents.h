#pragma once

namespace corvane::platform
{

/** Has the message loop deal with window events that arrived unnoticed. Without it such a click, key or request for
    our clipboard would wait for the next event, which in an idle window can be never. Message thread, now and then. */
void pickUpStrandedWindowEvents();

} // namespace corvane::platform
