// Plain names for dropped files. The engine's file chooser takes paths as addresses
// and decodes them: "Take%201.wav" becomes "Take 1.wav", "..%2Fx" a file of the folder
// above, and a name that is not UTF-8 or holds a line break costs the whole drop. So
// the page is handed links under names it cannot misread, in a folder of this
// instance's own, and told each file's real name beside them.
#pragma once

#include "framework/error.h"
#include "framework/instance_lock.h"

#include <optional>
#include <string>
#include <vector>

namespace fw {

// A dropped file as the page is given it.
struct LinkedFile {
  std::string link;  // the path handed to the engine
  std::string name;  // the file's own name as the engine shows names (not UTF-8: replacement characters)
};

// Whether the engine takes `path` as it stands: UTF-8 without the characters that an
// address gives a meaning of their own ('%', '#', '?') and without control characters.
bool plain_path(const std::string& path);

// The link's name for the file at `path`: the number `n` and the file's extension
// where that is plain letters and digits (it gives the file its type).
std::string link_name(unsigned long n, const std::string& path);

class DroppedFileLinks {
 public:
  // Below <runtime>/<name>/dropped where `runtime` is absolute, plain and a folder of the
  // user's own; otherwise (or should that fail) in a folder of the instance's own made in
  // `temporary`, which no other user can make first or foresee. What ended instances left
  // in either place is cleared now.
  DroppedFileLinks(std::string runtime, std::string temporary, std::string name);
  DroppedFileLinks(const DroppedFileLinks&) = delete;
  DroppedFileLinks& operator=(const DroppedFileLinks&) = delete;
  // The links go; the files stay.
  ~DroppedFileLinks();

  // A link for each of `paths` (regular files, by absolute path), in their order.
  Expected<std::vector<LinkedFile>> link(const std::vector<std::string>& paths);

 private:
  Status claim_folder();
  Expected<InstanceClaim> claim_in_temporary() const;
  void sweep_temporary() const;

  std::string temporary_, prefix_;  // the temporary folders are <temporary>/<prefix>XXXXXX
  std::optional<OwnFolder> in_runtime_;
  std::optional<InstanceClaim> claim_;
  bool claimed_in_temporary_ = false;
  unsigned long next_ = 1;
};

}  // namespace fw
