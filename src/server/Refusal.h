#pragma once

namespace corvane::server
{
/** The HTTP statuses of the API. Clients act on each of them differently. */
enum class Status
{
    ok = 200,
    badRequest = 400,
    forbidden = 403,
    notFound = 404,
    roomFull = 409,
    tooLarge = 413,
    busy = 429,
    serverError = 500
};

/** Thrown by whatever finds that a request cannot be served, before anything was changed; becomes the reply. */
struct Refusal
{
    Status status;
    const char* reason;
};

inline void refuseUnless (bool condition, Status status, const char* reason)
{
    if (! condition)
        throw Refusal { status, reason };
}
} // namespace corvane::server
