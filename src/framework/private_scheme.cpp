/*
 * Answers every request of the private scheme from the PrivateServing registered with it. answer
 * takes the still-encoded path: paths under kDragOutPath go to answer_drag_out, all others to the
 * built-in file table. Drag-out requests must come from the private origin, carry the bridge key,
 * and name the page's own blob and its size. The download then runs on, and the request, held by a
 * reference, is answered once the file is complete or has failed.
 */
#include "framework/private_scheme.h"

#include "framework/bridge.h"
#include "framework/drag_out_download.h"
#include "framework/file_server.h"
#include "framework/gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace fw {

namespace {

// The path part of "scheme://host/path?query#fragment", still percent-encoded.
std::string_view raw_path(std::string_view uri) {
  auto start = uri.find("://");
  start = start == std::string_view::npos ? 0 : uri.find('/', start + 3);
  if (start == std::string_view::npos) return {};
  auto path = uri.substr(start);
  return path.substr(0, path.find_first_of("?#"));
}

// `once`: an answer to this request only, never to be kept by a cache.
void finish(WebKitURISchemeRequest* request, int status, std::string body, const std::string& type, bool once = true) {
  // The body moves to the heap and the GBytes owns it, freeing it only when the stream's last hold
  // on the bytes is released.
  auto* owned = new std::string(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto reply = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), type.c_str());
  // Pages read the type from the headers (fetch), not from the load's MIME type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  // Built-in files are finished with `once` false, so only the per-request answers forbid caching.
  if (once) soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

const char* header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  return headers ? soup_message_headers_get_one(headers, name) : nullptr;
}

// Requests of other origins carry their origin; the private origin's own may not.
bool from_private_origin(WebKitURISchemeRequest* request, const PrivateOrigin& origin) {
  const char* from = header(request, "Origin");
  // A request without an Origin header is taken as the private origin's own; one that has it must
  // match the origin's text exactly.
  return !from || origin.text() == from;
}

// The page's blob for a drag-out file: an object URL of the private origin's own.
std::optional<std::string> own_blob(WebKitURISchemeRequest* request, const PrivateOrigin& origin) {
  const char* url = header(request, "X-Fw-Blob");
  const std::string prefix = "blob:" + origin.text() + "/";
  if (!url || !g_str_has_prefix(url, prefix.c_str())) return std::nullopt;
  // After "blob:<origin>/" only ASCII letters, digits and '-' may follow.
  for (const char* c = url + prefix.size(); *c; ++c)
    if (!g_ascii_isalnum(*c) && *c != '-') return std::nullopt;
  return url;
}

std::optional<std::uint64_t> size_header(WebKitURISchemeRequest* request) {
  const char* text = header(request, "X-Fw-Size");
  guint64 n = 0;
  // Only a decimal count from 0 to G_MAXINT64 is accepted.
  if (!text || !g_ascii_string_to_unsigned(text, 10, 0, G_MAXINT64, &n, nullptr)) return std::nullopt;
  return n;
}

// A drag-out file made from a blob of the page; the request is answered with the
// file's address once the file is complete.
void answer_drag_out(WebKitURISchemeRequest* request, const PrivateServing& serving, std::string_view rest) {
  const char* key = header(request, "X-Fw-Key");
  // Origin and key are checked before the request's form, so a foreign page always gets 403,
  // whatever it sent.
  if (!from_private_origin(request, serving.origin) || !key || !keys_match(key, serving.bridge_key))
    return finish(request, 403, "drag-out files are for the application's own pages", "text/plain");
  const auto slash = rest.find('/');
  const auto blob = own_blob(request, serving.origin);
  const auto size = size_header(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "PUT") != 0 || slash == std::string_view::npos ||
      !blob || !size || !view)
    return finish(request, 400, "drag-out: PUT <slot>/<name> with X-Fw-Blob (the page's blob) and X-Fw-Size", "text/plain");
  // The rest is split at its first slash and each part decoded: "s1/a%20b.txt" gives slot "s1" and
  // name "a b.txt".
  auto part = serving.drag_out->start(percent_decode(rest.substr(0, slash)), percent_decode(rest.substr(slash + 1)));
  if (!part.ok()) return finish(request, 500, part.error().debug, "text/plain");
  // The extra reference keeps the request alive until the download's callback finishes it, after
  // this handler has returned.
  std::shared_ptr<WebKitURISchemeRequest> pending(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_object_unref);
  download_into(view, *blob, *size, std::move(part.value()), [pending](Expected<std::string> uri) {
    if (!uri.ok()) return finish(pending.get(), 500, uri.error().debug, "text/plain");
    finish(pending.get(), 200, std::move(uri.value()), "text/uri-list");
  });
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& serving = *static_cast<const PrivateServing*>(data);
  const std::string_view path = raw_path(webkit_uri_scheme_request_get_uri(request));
  if (path.starts_with(kDragOutPath)) return answer_drag_out(request, serving, path.substr(kDragOutPath.size()));
  FileResponse response = serve_builtin(*serving.files, path);
  finish(request, response.status, std::move(response.body), response.content_type, false);
}

}  // namespace

void serve_private_origin(WebKitWebContext* context, const PrivateServing& serving) {
  // The serving is passed as the scheme's data with no release function, so it must stay alive as
  // long as the context.
  webkit_web_context_register_uri_scheme(context, serving.origin.scheme.c_str(), answer,
                                         const_cast<PrivateServing*>(&serving), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, serving.origin.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, serving.origin.scheme.c_str());
}

}  // namespace fw
