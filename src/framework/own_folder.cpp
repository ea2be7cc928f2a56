/*
 * Opens, makes, lists and removes folders that must belong to this user and be closed to other
 * users' writes. Every opening ends in open_at, which opens without following a link and then
 * checks owner and mode on the descriptor it got. Listing and removal then work from that held
 * descriptor through the *at calls, so each name is looked up inside that very folder.
 */
#include "framework/own_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fw {

namespace fs = std::filesystem;

namespace {

Error refused(const std::string& path, const std::string& why) { return Error{"cannot use " + path + ": " + why}; }

fs::file_type type_of(mode_t mode) {
  if (S_ISLNK(mode)) return fs::file_type::symlink;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISREG(mode)) return fs::file_type::regular;
  return fs::file_type::unknown;
}

// The listing's type where the file system gives one, so that a large folder (the
// temporary folder) costs no call per entry; asked for otherwise.
fs::file_type type_of(int fd, const dirent& d) {
  switch (d.d_type) {
    case DT_LNK: return fs::file_type::symlink;
    case DT_DIR: return fs::file_type::directory;
    case DT_REG: return fs::file_type::regular;
    case DT_UNKNOWN: break;
    default: return fs::file_type::unknown;
  }
  // An entry gone since it was listed fails this stat and comes out not_found, which
  // folder_entries drops.
  struct stat st;
  return ::fstatat(fd, d.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? type_of(st.st_mode) : fs::file_type::not_found;
}

}  // namespace

Expected<OwnFolder> OwnFolder::open_at(int at, const std::string& name, std::string path) {
  UniqueFd fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    struct stat st;
    // A failed open is looked at again, without following, only to word the refusal: a link and a
    // plain file get different reasons.
    if (errno == ENOTDIR && ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return refused(path, S_ISLNK(st.st_mode) ? "it is a symbolic link, not a folder of our own" : "it is not a folder");
    return refused(path, std::strerror(errno));
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return refused(path, std::strerror(errno));
  // Owner and write bits are read from the opened descriptor, so they describe the very folder
  // returned; mode 0775 is refused at its group-write bit.
  if (st.st_uid != ::getuid()) return refused(path, "it belongs to another user");
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return refused(path, "other users may write in it");
  return OwnFolder(std::move(path), std::move(fd));
}

Expected<OwnFolder> OwnFolder::open(const std::string& path) { return open_at(AT_FDCWD, path, path); }

Expected<OwnFolder> OwnFolder::make(const std::string& path) {
  // An existing entry is no error here: open then refuses it unless it passes the same checks.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    return Error{"cannot create " + path + ": " + std::strerror(errno)};
  return open(path);
}

Expected<OwnFolder> OwnFolder::make_unique(const std::string& folder, const std::string& prefix) {
  // mkdtemp replaces the six X's in `path` in place, so open gets the name actually made.
  std::string path = folder + "/" + prefix + "XXXXXX";
  if (!::mkdtemp(path.data())) return Error{"cannot create a folder in " + folder + ": " + std::strerror(errno)};
  return open(path);
}

Expected<OwnFolder> OwnFolder::open_below(const std::string& name) const { return open_at(fd(), name, path_ + "/" + name); }

Expected<OwnFolder> OwnFolder::make_below(const std::string& name) const {
  if (::mkdirat(fd(), name.c_str(), 0700) != 0 && errno != EEXIST)
    return Error{"cannot create " + path_ + "/" + name + ": " + std::strerror(errno)};
  return open_below(name);
}

std::vector<FolderEntry> folder_entries(int fd) {
  std::vector<FolderEntry> found;
  // The listing gets a descriptor of its own: closing it must not close `fd`.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                                                ::closedir);
  // If the openat failed, fdopendir gets -1 and fails too, and the answer is an empty list, as for
  // an empty folder.
  if (!dir) return found;
  while (const dirent* d = ::readdir(dir.get())) {
    const std::string name = d->d_name;
    const fs::file_type type = type_of(fd, *d);
    if (name != "." && name != ".." && type != fs::file_type::not_found) found.push_back({name, type});
  }
  return found;
}

std::vector<FolderEntry> OwnFolder::entries() const { return folder_entries(fd()); }

bool OwnFolder::has(const std::string& name) const {
  struct stat st;
  return ::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void OwnFolder::remove(const std::string& name) const {
  struct stat st;
  // A missing `name` is no error; failures to unlink or remove below are not reported either.
  if (::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlinkat(fd(), name.c_str(), 0);
    return;
  }
  UniqueFd inner(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!inner) return;
  const OwnFolder below(path_ + "/" + name, std::move(inner));
  // Depth first: each entry goes through the inner descriptor before the emptied folder itself is
  // removed.
  for (const FolderEntry& entry : below.entries()) below.remove(entry.name);
  ::unlinkat(fd(), name.c_str(), AT_REMOVEDIR);
}

bool OwnFolder::remove_if_empty(const std::string& name) const {
  // ENOENT also answers true; a folder with entries answers false.
  return ::unlinkat(fd(), name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

}  // namespace fw
