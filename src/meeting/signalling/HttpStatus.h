#pragma once

#include <juce_core/juce_core.h>

namespace corvane
{
/** The statuses to which the meeting server gives a meaning. */
namespace HttpStatus
{
constexpr int none = 0; ///< no usable reply
constexpr int ok = 200;
constexpr int badRequest = 400;
constexpr int unauthorised = 401;
constexpr int forbidden = 403;
constexpr int notFound = 404;
constexpr int meetingFull = 409;
constexpr int tooManyRequests = 429;
constexpr int serverError = 500; ///< and all above it
} // namespace HttpStatus

/** What the user is told about a request that failed with this status. */
juce::String meetingStatusMessage (int status);
} // namespace corvane
