/*
 * Answers POST requests on the service's paths with JSON, and others with a JSON refusal. Before a
 * body is read, screen checks method, path and content type; answer then collects the body up to a
 * limit and hands it to the service with the client's origin. Replies from both, and from the
 * exception handler, leave through send.
 */
#include "server/ApiRoutes.h"

#include "server/BoundedHttpServer.h"

namespace corvane::server
{
namespace
{
void send (const Reply& reply, httplib::Response& response)
{
    response.status = (int) reply.status;
    response.set_header ("Cache-Control", "no-store");
    response.set_content (reply.body.dump(), "application/json");
}

void refuse (const Refusal& refusal, httplib::Response& response)
{
    send (Reply::refusing (refusal), response);
}

/** Turns away, before httplib would read and inflate their bodies, the requests that we do not read ourselves. */
httplib::Server::HandlerResponse screen (const httplib::Request& request, httplib::Response& response)
{
    if (request.method != "POST" || ! MeetingService::serves (request.path))
        refuse ({ Status::notFound, "no such request" }, response);
    else if (request.is_multipart_form_data())
        refuse ({ Status::badRequest, "malformed request" }, response);
    else
        return httplib::Server::HandlerResponse::Unhandled;

    // Ends routing with the body unread; BoundedHttpServer closes the connection after a refusal's
    // status.
    return httplib::Server::HandlerResponse::Handled;
}

void answer (MeetingService& service, const httplib::Request& request, httplib::Response& response,
             const httplib::ContentReader& readContent)
{
    // httplib's own limit looks at Content-Length alone, and so misses chunked and compressed bodies.
    std::string body;
    // Returning false stops the read, but only after the excess was appended, so a size above the
    // limit shows below why it failed.
    const auto append = [&] (const char* data, size_t size)
    { return body.append (data, size).size() <= RequestBody::maxBytes; };

    // A declared length above the limit fails before append has run, with body still empty, hence
    // the look at the status too.
    if (readContent (append))
        send (service.handle (request.path, body, originOf (request.remote_addr)), response);
    else if (body.size() > RequestBody::maxBytes || response.status == (int) Status::tooLarge)
        refuse ({ Status::tooLarge, "request too large" }, response);
    else
        refuse ({ Status::badRequest, "malformed request" }, response);
}
} // namespace

void addApiRoutes (httplib::Server& http, MeetingService& service)
{
    http.set_payload_max_length (RequestBody::maxBytes);
    http.set_pre_routing_handler (screen);
    http.set_exception_handler (
        [] (const auto&, auto& response, std::exception_ptr) {
            refuse ({ Status::serverError, "server error" }, response);
        });

    // Taking a reader leaves the body for answer to pull. The pattern can match everything, as
    // screen has already refused unserved paths.
    http.Post (".*", [&] (const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader) { answer (service, request, response, reader); });
}
} // namespace corvane::server
