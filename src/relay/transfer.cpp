#include "relay/transfer.h"

#include "relay/body_sink.h"
#include "relay/curl_handles.h"
#include "relay/http_syntax.h"
#include "relay/redirect.h"
#include "relay/request_headers.h"
#include "relay/response_headers.h"

#include <charconv>

namespace relay {
namespace {

constexpr long kConnectTimeoutSeconds = 30;

// The Content-Length of a response, 0 when it has none that reads as a number.
std::size_t announced_length(const Headers& headers) {
  const auto text = first_value(headers, "content-length");
  std::size_t n = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), n);
  return n;
}

// What libcurl's callbacks learn about the response while it arrives.
struct Reception {
  Reception(CURL* handle, std::string_view request_method) : easy(handle), method(request_method) {}

  CURL* easy;
  std::string_view method;
  Headers raw;                       // the latest response's headers, values trimmed
  bool complete = false;             // a final (non-1xx) header block has ended
  std::optional<std::string> follow;  // method of the repeated request
  std::optional<BodySink> sink;
  std::size_t head_size = 0;          // the record's head before the body in the sink's text
  bool full = false;                  // body limit reached: not an error
  std::optional<std::string> failure;  // why a callback stopped the transfer

  long status() const {
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  void end_of_headers() {
    const long code = status();
    if (code < 200) return;  // an interim response; the real one follows
    complete = true;
    if (first_value(raw, "location")) follow = redirect_method(code, method);
  }

  void header_line(std::string_view line) {
    if (complete) return;  // trailers
    if (line.starts_with("HTTP/")) {
      raw.clear();
      return;
    }
    if (trim(line).empty()) return end_of_headers();
    const auto colon = line.find(':');
    if (line.front() == ' ' || line.front() == '\t' || colon == std::string_view::npos) return;
    raw.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
  }

  // Answers false to make libcurl stop reading.
  bool body_data(std::string_view chunk) {
    if (follow) return false;  // a followed redirect's body is not wanted
    if (!sink) {
      // Status and headers are final once the body begins.
      const std::string head = record_head(static_cast<std::uint16_t>(status()), result_headers(raw, is_gzip(raw)));
      head_size = head.size();
      sink.emplace(is_gzip(raw), kBodyLimit, announced_length(raw), head);
    }
    switch (sink->add(chunk)) {
      case BodySink::Step::More: return true;
      case BodySink::Step::Full: full = true; return false;
      case BodySink::Step::Failed: failure = sink->error(); return false;
    }
    return false;
  }
};

// Exceptions must not cross libcurl's C frames; they stop the transfer instead.
template <typename Step>
size_t guarded(void* user, size_t bytes, Step step) {
  auto& reception = *static_cast<Reception*>(user);
  try {
    return step(reception) ? bytes : 0;
  } catch (const std::exception& e) {
    reception.failure = e.what();
    return 0;
  }
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  return guarded(user, size * count, [&](Reception& reception) {
    reception.header_line(std::string_view(data, size * count));
    return true;
  });
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  return guarded(user, size * count,
                 [&](Reception& reception) { return reception.body_data(std::string_view(data, size * count)); });
}

class Setup {
 public:
  explicit Setup(CURL* easy) : easy_(easy) {}

  template <typename T>
  Setup& set(CURLoption option, T value) {
    if (rc_ == CURLE_OK) rc_ = curl_easy_setopt(easy_, option, value);
    return *this;
  }
  CURLcode result() const { return rc_; }

 private:
  CURL* easy_;
  CURLcode rc_ = CURLE_OK;
};

// Client defaults: new connection, HTTP/1.1 over TLS 1.2+, only the given roots,
// no proxy, no cookies, no automatic redirects or decoding, a connect time-out only.
CURLcode configure(CURL* easy, const Request& request, const ClientConfig& config, const Slist& headers,
                   const Slist& connect_to, Reception& reception, char* error_text) {
  curl_blob roots{const_cast<char*>(config.ca_pem.data()), config.ca_pem.size(), CURL_BLOB_COPY};
  Setup setup(easy);
  setup.set(CURLOPT_ERRORBUFFER, error_text)
      .set(CURLOPT_NOSIGNAL, 1L)
      .set(CURLOPT_URL, request.url.c_str())
      .set(CURLOPT_PROTOCOLS_STR, "http,https")
      .set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))
      .set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2))
      .set(CURLOPT_CAINFO, static_cast<char*>(nullptr))
      .set(CURLOPT_CAPATH, static_cast<char*>(nullptr))
      .set(CURLOPT_CAINFO_BLOB, &roots)
      .set(CURLOPT_PROXY, "")
      .set(CURLOPT_FRESH_CONNECT, 1L)
      .set(CURLOPT_FORBID_REUSE, 1L)
      .set(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds)
      .set(CURLOPT_USERAGENT, kUserAgent)
      .set(CURLOPT_HTTPHEADER, headers.get())
      .set(CURLOPT_HEADERFUNCTION, on_header)
      .set(CURLOPT_HEADERDATA, &reception)
      .set(CURLOPT_WRITEFUNCTION, on_body)
      .set(CURLOPT_WRITEDATA, &reception);
  if (connect_to.get() != nullptr) setup.set(CURLOPT_CONNECT_TO, connect_to.get());
  if (request.method == "HEAD") return setup.set(CURLOPT_NOBODY, 1L).result();
  if (request.method != "GET" || request.body) setup.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.body) {
    setup.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()))
        .set(CURLOPT_POSTFIELDS, request.body->data());
  }
  return setup.result();
}

std::string client_error(CURLcode rc, const char* error_text) {
  return *error_text != '\0' ? error_text : curl_easy_strerror(rc);
}

std::variant<Outcome, std::string> conclude(const Request& request, CURLcode rc, Reception& reception,
                                            const char* error_text) {
  Outcome outcome;
  outcome.response.status = static_cast<std::uint16_t>(reception.status());
  if (reception.failure) return *reception.failure;
  if (reception.follow) {
    // libcurl only resolves the location of a transfer it finished; this one it did not.
    auto url = resolve_location(request.url, std::string(*first_value(reception.raw, "location")));
    if (!url) return std::string("redirect location is not a valid address");
    outcome.redirect = Redirect{std::move(*url), *reception.follow};
    return outcome;
  }
  if (rc != CURLE_OK && !reception.full) return client_error(rc, error_text);
  if (reception.sink) {
    if (auto cut_short = reception.sink->finish(); cut_short && !reception.full) return *cut_short;
    outcome.response.text = reception.sink->take();
    outcome.response.body_at = reception.head_size;
  }
  outcome.response.headers = result_headers(reception.raw, is_gzip(reception.raw));
  return outcome;
}

}  // namespace

std::variant<Outcome, std::string> transfer(const Request& request, const ClientConfig& config) {
  EasyHandle easy = new_easy_handle();
  if (!easy) return std::string("the HTTPS client could not be created");
  Slist headers;
  for (const std::string& line : header_lines(request.headers))
    if (!headers.append(line)) return std::string("out of memory");
  Slist connect_to;
  if (!config.connect_to.empty() && !connect_to.append(config.connect_to)) return std::string("out of memory");

  char error_text[CURL_ERROR_SIZE] = "";
  Reception reception(easy.get(), request.method);
  if (CURLcode rc = configure(easy.get(), request, config, headers, connect_to, reception, error_text); rc != CURLE_OK)
    return client_error(rc, error_text);
  const CURLcode rc = curl_easy_perform(easy.get());
  return conclude(request, rc, reception, error_text);
}

}  // namespace relay
