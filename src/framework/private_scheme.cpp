#include "framework/private_scheme.h"

#include "framework/file_server.h"
#include "framework/gobject_ptr.h"

#include <webkit2/webkit2.h>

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

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& files = *static_cast<const FileTable*>(data);
  FileResponse response = serve_builtin(files, raw_path(webkit_uri_scheme_request_get_uri(request)));
  auto* text = new std::string(std::move(response.body));
  GBytesPtr bytes(g_bytes_new_with_free_func(text->data(), text->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, text));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto reply = adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(text->size())));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
  // Pages read the type from the headers (fetch), not from the load's MIME type.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

void serve_private_origin(WebKitWebContext* context, const PrivateOrigin& origin, const FileTable& files) {
  webkit_web_context_register_uri_scheme(context, origin.scheme.c_str(), answer,
                                         const_cast<FileTable*>(&files), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, origin.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, origin.scheme.c_str());
}

}  // namespace fw
