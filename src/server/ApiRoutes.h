#pragma once

#include "server/MeetingService.h"

#include <httplib.h>

namespace corvane::server
{
/** Makes the server answer the signalling API and nothing else. The service must outlive its requests.
    Nothing is logged, because nearly every request holds a secret. */
void addApiRoutes (httplib::Server&, MeetingService&);
} // namespace corvane::server
