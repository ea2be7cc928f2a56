#include "relay/gunzip.h"

#include <algorithm>

namespace relay {
namespace {

constexpr int kGzipWindow = 16 + MAX_WBITS;  // gzip wrapper only
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

Gunzip::Gunzip() { ready_ = inflateInit2(&stream_, kGzipWindow) == Z_OK; }

Gunzip::~Gunzip() {
  if (ready_) inflateEnd(&stream_);
}

std::optional<std::string> Gunzip::error(const char* fallback) const {
  return std::string("gzip: ") + (stream_.msg != nullptr ? stream_.msg : fallback);
}

// The answer must not depend on how the network splits the body. So a body that
// decodes to exactly `limit` bytes is read on to its end (its checksum still counts),
// and only a decoded byte past the limit cuts it; and inflate is called again while it
// filled all the room it had, since it may hold output for which there was no room.
std::optional<std::string> Gunzip::feed(std::string_view in, std::string& out, std::size_t limit) {
  if (!ready_) return std::string("gzip: decoder could not start");
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream_.avail_in = static_cast<uInt>(in.size());
  bool filled = false;
  while (!cut_ && (stream_.avail_in > 0 || filled)) {
    if (!inside_) {
      if (stream_.avail_in == 0) break;
      if (inflateReset(&stream_) != Z_OK) return error("reset failed");
      inside_ = true;
    }
    const std::size_t used = out.size();
    const bool at_limit = used >= limit;
    Bytef past_limit;  // one byte here shows that the body is longer than the limit
    const std::size_t room = at_limit ? 1 : std::min(kChunk, limit - used);
    if (!at_limit) out.resize(used + room);
    stream_.next_out = at_limit ? &past_limit : reinterpret_cast<Bytef*>(out.data() + used);
    stream_.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&stream_, Z_NO_FLUSH);
    if (!at_limit) out.resize(used + room - stream_.avail_out);
    filled = stream_.avail_out == 0;
    if (at_limit && filled) cut_ = true;
    else if (rc == Z_STREAM_END) inside_ = false;
    else if (rc == Z_BUF_ERROR) break;  // no progress without more input
    else if (rc != Z_OK) return error("corrupt data");
  }
  return std::nullopt;
}

std::optional<std::string> Gunzip::finish() const {
  if (inside_ && !cut_) return std::string("gzip: unexpected end of data");
  return std::nullopt;
}

}  // namespace relay
