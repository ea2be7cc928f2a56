// Folders that running instances of a program share under one parent, told apart by a
// lock that each instance holds for its life rather than by process ids, which repeat
// across PID namespaces (sandboxes) over a shared data folder.
#pragma once

#include "framework/error.h"

#include <functional>
#include <string>

namespace fw {

// An open file descriptor, closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// An instance's claim: the folder <parent>/<id> and the lock <parent>/<id>.lock, held
// while this object lives (and by nobody else: the descriptor is not inherited).
struct InstanceClaim {
  std::string id, folder, lock_path;
  UniqueFd lock;
};

// Whether `name` is an id as claim_instance_folder makes them: nothing else below the
// parent is taken for an instance's folder or lock.
bool is_instance_name(const std::string& name);

// Makes a folder of a new, random id (unique across machines and namespaces), its lock
// taken before the folder exists, so that no sweep ever sees the folder unlocked. A parent
// that is a symbolic link, no folder, or another user's is refused.
Expected<InstanceClaim> claim_instance_folder(const std::string& parent);

// The lock at `lock_path` when nobody holds it (its instance has ended); none otherwise.
UniqueFd lock_if_free(const std::string& lock_path);

// Hands each folder below `parent` whose instance has ended (its lock is free, or it has
// none) to `clear`, which answers whether the folder is gone; a free lock goes with its
// folder. Only names that claim_instance_folder makes are taken for an instance's, no
// link is taken for a folder or a lock, and a parent that is a link is left alone.
void sweep_ended_instances(const std::string& parent, const std::function<bool(const std::string&)>& clear);

}  // namespace fw
