#include "framework/drag_out_files.h"

#include "framework/downloads.h"
#include "framework/drag_out_folder.h"
#include "framework/gobject_ptr.h"
#include "framework/instance_lock.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace fw {

namespace {

bool valid_slot(std::string_view slot) {
  // Empty or over 64 characters is refused; g_ascii_isalnum accepts only ASCII, so any non-ASCII
  // byte fails as well.
  if (slot.empty() || slot.size() > 64) return false;
  for (char c : slot)
    if (!g_ascii_isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// A slot's file: entry <n> of the instance's folder, named `name` when finished.
struct Entry {
  // Names both <n>.part and the folder <n>; it is taken from Slots::next, so no two entries of an
  // instance share it.
  unsigned long n = 0;
  std::string name;
  std::string part;  // while it is written; empty once finished
};

}  // namespace

// Shared between DragOutFiles and its parts: the parent folder, the claim made by the first start,
// the next number and each slot's current entry.
struct DragOutPart::Slots {
  std::string parent;
  std::optional<InstanceClaim> claim;
  unsigned long next = 1;
  std::map<std::string, Entry, std::less<>> entries;

  Status claim_folder() {
    // A failure leaves claim empty, so the next start tries again.
    if (claim) return std::nullopt;
    auto own = OwnFolder::make(parent);
    if (!own.ok()) return Error{"drag-out: " + own.error().debug};
    auto made = claim_instance_folder(std::move(own.value()));
    if (!made.ok()) return Error{"drag-out: " + made.error().debug};
    claim.emplace(std::move(made.value()));
    return std::nullopt;
  }

  // An entry's file goes: one being written at once, a finished one unless it was
  // dragged (a program may have linked it).
  void release(const Entry& entry) {
    // Called only from start after claim_folder succeeded, so claim holds a value.
    const OwnFolder& folder = claim->folder;
    const std::string n = std::to_string(entry.n);
    if (!entry.part.empty()) folder.remove(n + ".part");
    else if (!folder.has(n + ".dragged")) folder.remove(n);
  }

  // The slot's entry while `part` is still what it writes.
  Entry* writing(const std::string& slot, const std::string& part) {
    auto it = entries.find(slot);
    // Matching the part's path tells a stale part from the slot's new one: a second start for the
    // slot makes a new entry with a new n, so the old part's path no longer matches.
    return it != entries.end() && it->second.part == part ? &it->second : nullptr;
  }
};

Expected<std::string> DragOutPart::finish(std::uint64_t size) {
  // The lock fails once DragOutFiles is gone; then, as when the slot was started again, the part
  // only removes its file.
  auto slots = slots_.lock();
  Entry* entry = slots ? slots->writing(slot_, path_) : nullptr;
  if (!entry) {
    ::unlink(path_.c_str());
    return Error{"drag-out: the slot's file was replaced"};
  }
  // Example: n 3 and name "a.txt" give dir <folder>/3 and path <folder>/3/a.txt.
  const std::string dir = entry_folder(slots->claim->folder.path(), entry->n), path = dir + "/" + entry->name;
  struct stat st;
  Status failed;
  // The size check comes first, so a short or long write never gets its name; mkdir then makes <n>
  // with mode 0700 and rename moves the part into it.
  if (::stat(path_.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != size)
    failed = Error{"drag-out: the file does not hold the " + std::to_string(size) + " bytes announced"};
  else if (::mkdir(dir.c_str(), 0700) != 0)
    failed = Error{"drag-out: cannot create " + dir + ": " + std::strerror(errno)};
  else if (::rename(path_.c_str(), path.c_str()) != 0)
    failed = Error{"drag-out: cannot name " + path + ": " + std::strerror(errno)};
  if (failed) {
    // On any failure, entry <n> is removed from the folder and drop erases the slot and unlinks
    // the part, so nothing half-made remains.
    slots->claim->folder.remove(std::to_string(entry->n));
    drop();
    return *failed;
  }
  // An empty part marks the entry finished: writing no longer matches it, so a later drop of this
  // part leaves it alone, and release then handles <n> rather than the part file.
  entry->part.clear();
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return std::string(uri.get());
}

void DragOutPart::drop() {
  // The slot is erased only while it still maps to this part, so dropping a superseded part keeps
  // the newer entry; the part file is unlinked in every case.
  if (auto slots = slots_.lock(); slots && slots->writing(slot_, path_)) slots->entries.erase(slot_);
  ::unlink(path_.c_str());
}

DragOutFiles::DragOutFiles(std::string parent) : slots_(std::make_shared<DragOutPart::Slots>()) {
  slots_->parent = std::move(parent);
  // If the parent cannot be opened, nothing is swept now; the first start tries to open it again
  // in claim_folder.
  if (auto own = OwnFolder::make(slots_->parent); own.ok()) sweep_ended_drag_out_instances(own.value());
}

DragOutFiles::~DragOutFiles() {
  // Gone only when nothing was dragged.
  if (slots_->claim) end_claim(*slots_->claim, drag_out_entries(std::filesystem::file_time_type::min()));
}

const std::string& DragOutFiles::folder() const {
  static const std::string none;  // before the first file claims a folder
  return slots_->claim ? slots_->claim->folder.path() : none;
}

Expected<std::shared_ptr<DragOutPart>> DragOutFiles::start(std::string_view slot, std::string_view name) {
  if (!valid_slot(slot)) return Error{"drag-out: a slot is 1 to 64 letters, digits, '-' or '_'"};
  if (auto error = slots_->claim_folder()) return *error;
  // Example: start("a", …) twice releases entry 1 and makes entry 2 with 2.part; a later finish of
  // the first part fails, since its 1.part path no longer matches.
  if (auto old = slots_->entries.find(slot); old != slots_->entries.end()) {
    slots_->release(old->second);
    slots_->entries.erase(old);
  }
  Entry entry{slots_->next++, safe_file_name(name), {}};
  entry.part = part_file(slots_->claim->folder.path(), entry.n);
  // Plain new, because the constructor is private and only this friend class can call it.
  auto part = std::shared_ptr<DragOutPart>(new DragOutPart(slots_, std::string(slot), entry.part));
  slots_->entries.emplace(std::string(slot), std::move(entry));
  return part;
}

void DragOutFiles::mark_dragged(std::string_view uri) {
  // Ignored before any claim, for addresses outside this folder, and for paths not shaped
  // <n>/<name>.
  if (!slots_->claim) return;
  GCharPtr path(g_filename_from_uri(std::string(uri).c_str(), nullptr, nullptr));
  const std::string prefix = slots_->claim->folder.path() + "/";
  if (!path || !g_str_has_prefix(path.get(), prefix.c_str())) return;
  // <n>/<name>, and nothing that could lead elsewhere.
  const std::string_view rest = path.get() + prefix.size();
  const auto slash = rest.find('/');
  // Example: 12/a.txt passes; 12/sub/a, 12a/b, /a, 12/.x and any number over 9 digits are refused.
  if (slash == 0 || slash == std::string_view::npos || rest.find_first_not_of("0123456789") != slash ||
      slash > 9 || rest.find('/', slash + 1) != std::string_view::npos || rest.substr(slash + 1).starts_with('.'))
    return;
  struct stat st;
  // stat must find a regular file at the path.
  if (::stat(path.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // stoul cannot overflow here, since the number has at most 9 digits.
  const std::string mark = dragged_mark(slots_->claim->folder.path(), std::stoul(std::string(rest.substr(0, slash))));
  // O_NOFOLLOW refuses to open through a link in the mark's place; futimens with null sets the
  // time to now even on an existing mark, so the kept time counts from the latest drag.
  UniqueFd touched(::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (touched) ::futimens(touched.get(), nullptr);  // the time of the last drag
}

}  // namespace fw
