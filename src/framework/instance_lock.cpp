#include "framework/instance_lock.h"

#include "framework/gobject_ptr.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace fw {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLock = ".lock";

// Still the file named `name` below `parent`: a sweep that took the lock between our open
// and our flock has unlinked it, and a lock on an unlinked file guards nothing.
bool still_linked(int fd, const OwnFolder& parent, const std::string& name) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::fstatat(parent.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The lock `name` below `parent` when it is the user's own file and nobody holds it.
UniqueFd lock_if_free(const OwnFolder& parent, const std::string& name) {
  UniqueFd fd(::openat(parent.fd(), name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st;
  if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
             ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0))
    fd.reset();
  return fd;
}

}  // namespace

bool is_instance_name(const std::string& name) {
  // The check alone takes upper case too, which g_uuid_string_random never writes.
  return g_uuid_string_is_valid(name.c_str()) &&
         std::none_of(name.begin(), name.end(), [](char c) { return g_ascii_isupper(c); });
}

Expected<InstanceClaim> claim_instance_folder(OwnFolder parent) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    GCharPtr id(g_uuid_string_random());
    const std::string lock_name = std::string(id.get()) + std::string(kLock);
    UniqueFd lock(::openat(parent.fd(), lock_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) return Error{"cannot create " + parent.path() + "/" + lock_name + ": " + std::strerror(errno)};
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 || !still_linked(lock.get(), parent, lock_name)) continue;
    if (::mkdirat(parent.fd(), id.get(), 0700) != 0) {
      const std::string why = std::strerror(errno);
      ::unlinkat(parent.fd(), lock_name.c_str(), 0);
      return Error{"cannot create " + parent.path() + "/" + id.get() + ": " + why};
    }
    auto folder = parent.open_below(id.get());
    if (!folder.ok()) {
      ::unlinkat(parent.fd(), lock_name.c_str(), 0);
      return folder.error();
    }
    return InstanceClaim{id.get(), std::move(parent), std::move(folder.value()), std::move(lock)};
  }
  return Error{"cannot claim a folder below " + parent.path() + ": its locks keep being taken"};
}

bool clear_instance_folder(const OwnFolder& parent, const std::string& id, const OwnEntries& own) {
  auto folder = parent.open_below(id);
  if (!folder.ok()) return !parent.has(id);
  for (const std::string& name : own(folder.value(), folder.value().entries())) folder.value().remove(name);
  return parent.remove_if_empty(id);
}

void end_claim(InstanceClaim& claim, const OwnEntries& own) {
  // The lock goes while still held, so that no sweep takes the folder meanwhile.
  if (clear_instance_folder(claim.parent, claim.id, own))
    ::unlinkat(claim.parent.fd(), (claim.id + std::string(kLock)).c_str(), 0);
}

bool sweep_ended_instances(const OwnFolder& parent, const OwnEntries& own) {
  bool cleared = false;
  for (const FolderEntry& entry : parent.entries()) {  // read whole before anything is removed
    const std::string& name = entry.name;
    const std::string id = name.ends_with(kLock) ? name.substr(0, name.size() - kLock.size()) : "";
    if (entry.type == fs::file_type::regular && is_instance_name(id)) {
      const UniqueFd lock = lock_if_free(parent, name);
      // Unlinked while still held, so that no instance can lock it in between.
      if (lock && clear_instance_folder(parent, id, own)) {
        ::unlinkat(parent.fd(), name.c_str(), 0);
        cleared = true;
      }
    } else if (entry.type == fs::file_type::directory && is_instance_name(name) &&
               !parent.has(name + std::string(kLock))) {
      cleared = clear_instance_folder(parent, name, own) || cleared;  // no instance holds a folder without a lock
    }
  }
  return cleared;
}

}  // namespace fw
