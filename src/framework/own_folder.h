// Folders of this user's own that no other user can write. Each is opened without
// following a link and checked through its descriptor, and everything below it is
// reached from that descriptor: a folder swapped for a link after the check changes
// nothing of what is read, made or removed.
#pragma once

#include "framework/error.h"
#include "framework/unique_fd.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fw {

struct FolderEntry {
  std::string name;
  std::filesystem::file_type type;  // a link is a link, never what it leads to
};

// The entries of the folder open at `fd`, read whole.
std::vector<FolderEntry> folder_entries(int fd);

class OwnFolder {
 public:
  // The folder at `path` (absolute), which must exist.
  static Expected<OwnFolder> open(const std::string& path);
  // The folder at `path` (absolute), made readable by the user alone if missing.
  static Expected<OwnFolder> make(const std::string& path);
  // A new folder below `folder` that no other user could make first: `prefix` and six
  // random characters.
  static Expected<OwnFolder> make_unique(const std::string& folder, const std::string& prefix);

  // The folder `name` below this one, which must exist / is made if missing.
  Expected<OwnFolder> open_below(const std::string& name) const;
  Expected<OwnFolder> make_below(const std::string& name) const;

  const std::string& path() const { return path_; }
  int fd() const { return fd_.get(); }
  std::vector<FolderEntry> entries() const;
  // Whether anything, a link included, stands under `name`.
  bool has(const std::string& name) const;
  // `name` goes; a folder with all in it. No link is followed.
  void remove(const std::string& name) const;
  // `name` goes if it is an empty folder; answers whether nothing of that name is left.
  bool remove_if_empty(const std::string& name) const;

 private:
  OwnFolder(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  static Expected<OwnFolder> open_at(int at, const std::string& name, std::string path);

  std::string path_;
  UniqueFd fd_;
};

}  // namespace fw
