// Answers requests of the private origin from the built-in file table.
#pragma once

#include "framework/file_table.h"

#include <string>
#include <string_view>

namespace fw {

struct FileResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

// `path` is the request's path as it arrived (percent escapes still encoded).
// Unknown paths get the start page; only a table without index.html gives 500.
FileResponse serve_builtin(const FileTable& files, std::string_view path);

// "%41" -> "A"; a malformed escape stays as written.
std::string percent_decode(std::string_view text);

}  // namespace fw
