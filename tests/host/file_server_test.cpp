/*
 * Tests fw::serve_builtin, which answers a request path from a table of compressed files, and
 * fw::percent_decode. The Table helper sorts path and content pairs, compresses each one with
 * Brotli, and keeps the bytes in its own vectors. Its FileEntry records point into those vectors,
 * so a table() span is valid only while the Table lives. The cases check single decoding, the
 * fallbacks to index.html and to ".html" names, content types, byte-exact binary bodies, and the
 * 500 answer when no start page exists.
 */
#include "framework/file_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A small built-in table made the way the build makes it.
class Table {
 public:
  explicit Table(std::vector<std::pair<std::string, std::string>> files) {
    std::sort(files.begin(), files.end());
    for (auto& [path, content] : files) {
      // The buffer is sized for Brotli's worst case. size goes in as that capacity and comes out
      // as the compressed length used by the resize.
      std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
      size_t size = out.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const uint8_t*>(content.data()), &size,
                            reinterpret_cast<uint8_t*>(out.data()));
      out.resize(size);
      paths_.push_back(path);
      data_.push_back(out);
    }
    // The entries are built only after every push_back. A reallocation of data_ could move short
    // strings' bytes and leave earlier data() pointers dangling.
    for (size_t i = 0; i < paths_.size(); ++i) entries_.push_back({paths_[i], data_[i].data(), data_[i].size()});
  }
  fw::FileTable table() const { return {std::span(entries_)}; }

 private:
  std::vector<std::string> paths_, data_;
  std::vector<fw::FileEntry> entries_;
};

// Eight signature bytes followed by "rest", so the body is binary.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";

const Table& site() {
  // Static, so the table is compressed once and shared by every test.
  static const Table t({
      {"/index.html", "start"},
      {"/sonnelo/index.html", "studio"},
      {"/sonnelo/manifest.webmanifest", "{}"},
      {"/assets/fw-zoomhud.js", "zoom"},
      {"/assets/kestrin-prices.json", "{\"p\":1}"},
      {"/assets/appicons/sonnelo-180.png", kPng},
      {"/assets/logo.txt", kPng},  // the signature wins over the extension
      {"/assets/a b.css", "spaced"},
      {"/about.html", "about"},
      {"/Case.html", "upper"},
      // Names that only a second decoding would reach.
      {"/50%.txt", "decoded twice"},
      {"/50%25.txt", "decoded once"},
      {"/sonnelo%2Findex.html", "slash decoded once"},
  });
  return t;
}

struct Lookup {
  const char* path;
  const char* body;
  const char* type;
};

TEST(FileServer, AnswersEveryRequestByTheLookupRules) {
  // "/sonnelo" and "/about" reach "/sonnelo/index.html" and "/about.html". An unknown path, the
  // wrong case, a bad escape or a doubled slash all fall back to the start page with 200.
  // "/50%2525.txt", decoded once, becomes "/50%25.txt", so it is served "decoded once".
  const Lookup cases[] = {
      {"", "start", "text/html"},
      {"/", "start", "text/html"},
      {"/index.html", "start", "text/html"},
      {"/sonnelo/", "studio", "text/html"},
      {"/sonnelo", "studio", "text/html"},
      {"/sonnelo/index.html", "studio", "text/html"},
      {"/about", "about", "text/html"},
      {"/about/", "about", "text/html"},
      {"/assets/a%20b.css", "spaced", "text/css"},
      {"/assets/fw-zoomhud.js", "zoom", "text/javascript"},
      {"/assets/kestrin-prices.json", "{\"p\":1}", "application/json"},
      {"/sonnelo/manifest.webmanifest", "{}", "application/manifest+json"},
      {"/assets/logo.txt", nullptr, "image/png"},
      {"/assets/appicons/sonnelo-180.png", nullptr, "image/png"},
      {"/nowhere/at/all", "start", "text/html"},
      {"/case.html", "start", "text/html"},  // keys are case-sensitive
      {"/assets/%zz", "start", "text/html"},
      {"/sonnelo//", "start", "text/html"},
      // The web view hands the path over still encoded, so it is decoded exactly once.
      {"/50%2525.txt", "decoded once", "text/plain"},
      {"/sonnelo%252Findex.html", "slash decoded once", "text/html"},
      {"/sonnelo%2Findex.html", "studio", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = fw::serve_builtin(site().table(), c.path);
    EXPECT_EQ(r.status, 200);
    // The PNG cases leave body null and check only the type; the next test compares one of those
    // bodies byte for byte.
    if (c.body) {
      EXPECT_EQ(r.body, c.body);
    }
    EXPECT_EQ(r.content_type, c.type);
  }
}

TEST(FileServer, ServesBinaryFilesByteForByte) {
  auto r = fw::serve_builtin(site().table(), "/assets/appicons/sonnelo-180.png");
  EXPECT_EQ(r.body, kPng);
}

// Without "/index.html", a known path is still served, but an unknown one gets 500 with a body
// that names index.html.
TEST(FileServer, Answers500OnlyWithoutAStartPage) {
  Table no_start(std::vector<std::pair<std::string, std::string>>{{"/other.html", "x"}});
  EXPECT_EQ(fw::serve_builtin(no_start.table(), "/other").status, 200);
  auto r = fw::serve_builtin(no_start.table(), "/missing");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("index.html"), std::string::npos);
}

// A lone, short or non-hex escape is kept as literal text. Lower-case hex digits decode too, and
// the decoded bytes come back raw.
TEST(FileServer, PercentDecoding) {
  EXPECT_EQ(fw::percent_decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(fw::percent_decode("%"), "%");
  EXPECT_EQ(fw::percent_decode("%4"), "%4");
  EXPECT_EQ(fw::percent_decode("%g1x"), "%g1x");
  EXPECT_EQ(fw::percent_decode("%c3%a4"), "\xc3\xa4");
}

}  // namespace
