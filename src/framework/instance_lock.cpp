#include "framework/instance_lock.h"

#include "framework/gobject_ptr.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// Still the file at `path`: a sweep that took the lock between our open and our flock
// has unlinked it, and a lock on an unlinked file guards nothing.
bool still_linked(int fd, const std::string& path) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The parent itself, made if missing: a folder of this user's own that nothing redirects.
Status own_parent(const std::string& parent) {
  if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
    return Error{"cannot create " + parent + ": " + std::strerror(errno)};
  struct stat st;
  if (::lstat(parent.c_str(), &st) != 0) return Error{"cannot use " + parent + ": " + std::strerror(errno)};
  if (S_ISLNK(st.st_mode)) return Error{"cannot use " + parent + ": it is a symbolic link, not a folder of our own"};
  if (!S_ISDIR(st.st_mode)) return Error{"cannot use " + parent + ": it is not a folder"};
  // In a shared place such as /tmp another user may have made it first.
  if (st.st_uid != ::getuid()) return Error{"cannot use " + parent + ": it belongs to another user"};
  return std::nullopt;
}

}  // namespace

bool is_instance_name(const std::string& name) {
  // The check alone takes upper case too, which g_uuid_string_random never writes.
  return g_uuid_string_is_valid(name.c_str()) &&
         std::none_of(name.begin(), name.end(), [](char c) { return g_ascii_isupper(c); });
}

Expected<InstanceClaim> claim_instance_folder(const std::string& parent) {
  if (auto refused = own_parent(parent)) return *refused;
  for (int attempt = 0; attempt < 4; ++attempt) {
    GCharPtr id(g_uuid_string_random());
    InstanceClaim claim{id.get(), parent + "/" + id.get(), parent + "/" + id.get() + ".lock", {}};
    claim.lock = UniqueFd(::open(claim.lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!claim.lock) return Error{"cannot create " + claim.lock_path + ": " + std::strerror(errno)};
    if (::flock(claim.lock.get(), LOCK_EX | LOCK_NB) != 0 || !still_linked(claim.lock.get(), claim.lock_path)) continue;
    if (::mkdir(claim.folder.c_str(), 0700) != 0) {
      const std::string why = std::strerror(errno);
      ::unlink(claim.lock_path.c_str());
      return Error{"cannot create " + claim.folder + ": " + why};
    }
    return claim;
  }
  return Error{"cannot claim a folder below " + parent + ": its locks keep being taken"};
}

UniqueFd lock_if_free(const std::string& lock_path) {
  UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) fd.reset();
  return fd;
}

void sweep_ended_instances(const std::string& parent, const std::function<bool(const std::string&)>& clear) {
  namespace fs = std::filesystem;
  constexpr std::string_view kLock = ".lock";
  std::error_code ec;
  if (fs::symlink_status(parent, ec).type() != fs::file_type::directory) return;  // a link leads to folders not ours
  // Read whole before anything is removed.
  std::vector<std::pair<std::string, fs::file_type>> entries;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
    entries.emplace_back(it->path().filename().string(), it->symlink_status(ec).type());
  for (const auto& [name, type] : entries) {
    const std::string path = parent + "/" + name;
    const std::string id = name.ends_with(kLock) ? name.substr(0, name.size() - kLock.size()) : "";
    if (type == fs::file_type::regular && is_instance_name(id)) {
      const UniqueFd lock = lock_if_free(path);
      // Unlinked while still held, so that no instance can lock it in between.
      if (lock && clear(parent + "/" + id)) ::unlink(path.c_str());
    } else if (type == fs::file_type::directory && is_instance_name(name) &&
               fs::symlink_status(path + std::string(kLock), ec).type() == fs::file_type::not_found) {
      clear(path);  // no instance holds a folder without a lock
    }
  }
}

}  // namespace fw
