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

std::optional<std::string> Gunzip::feed(std::string_view in, std::string& out, std::size_t limit) {
  if (!ready_) return std::string("gzip: decoder could not start");
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream_.avail_in = static_cast<uInt>(in.size());
  while (stream_.avail_in > 0 && out.size() < limit) {
    if (!inside_ && inflateReset(&stream_) != Z_OK) return error("reset failed");
    inside_ = true;
    const std::size_t used = out.size();
    const std::size_t room = std::min(kChunk, limit - used);
    out.resize(used + room);
    stream_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    stream_.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&stream_, Z_NO_FLUSH);
    out.resize(used + room - stream_.avail_out);
    if (rc == Z_STREAM_END) inside_ = false;
    else if (rc != Z_OK && rc != Z_BUF_ERROR) return error("corrupt data");
  }
  return std::nullopt;
}

std::optional<std::string> Gunzip::finish() const {
  if (inside_) return std::string("gzip: unexpected end of data");
  return std::nullopt;
}

}  // namespace relay
