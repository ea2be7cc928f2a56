#include "framework/drag_out_files.h"

#include "framework/downloads.h"
#include "framework/drag_out_folder.h"
#include "framework/gobject_ptr.h"
#include "framework/instance_lock.h"
#include "framework/worker_thread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace fw {

namespace {

bool valid_slot(std::string_view slot) {
  if (slot.empty() || slot.size() > 64) return false;
  for (char c : slot)
    if (!g_ascii_isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// A file being written; shared with the worker that writes its next slice.
struct Part {
  UniqueFd fd;
  std::uint64_t size = 0, written = 0;
  bool busy = false;  // a slice is being written
};

// A slot's file: entry <n> of the instance's folder, named `name` when finished.
struct Entry {
  unsigned long n = 0;
  std::string name;
  std::shared_ptr<Part> part;  // none once finished
};

// Copies the stream to `fd` from `offset` on, refusing more than `room` bytes; on a
// worker thread. Answers the number of bytes written.
Expected<std::uint64_t> write_slice(int fd, GInputStream* bytes, std::uint64_t offset, std::uint64_t room) {
  std::vector<char> buffer(1 << 20);
  std::uint64_t total = 0;
  for (;;) {
    GError* raw = nullptr;
    const gssize n = g_input_stream_read(bytes, buffer.data(), buffer.size(), nullptr, &raw);
    GErrorPtr error(raw);
    if (n < 0) return Error{std::string("reading the page's bytes: ") + error->message};
    if (n == 0) return total;
    if (static_cast<std::uint64_t>(n) > room - total) return Error{"the page sent more bytes than it announced"};
    for (gssize done = 0; done < n;) {
      const ssize_t w = ::pwrite(fd, buffer.data() + done, static_cast<size_t>(n - done), static_cast<off_t>(offset + total));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return Error{std::string("writing the drag-out file: ") + std::strerror(errno)};
      done += w;
      total += static_cast<std::uint64_t>(w);
    }
  }
}

}  // namespace

struct DragOutFiles::State {
  std::string parent;
  std::optional<InstanceClaim> claim;
  std::string no_folder;  // folder() before the claim
  unsigned long next = 1;
  std::map<std::string, Entry> slots;

  Status claim_folder() {
    if (claim) return std::nullopt;
    auto made = claim_instance_folder(parent);
    if (!made.ok()) return Error{"drag-out: " + made.error().debug};
    claim.emplace(std::move(made.value()));
    return std::nullopt;
  }

  // The slot's earlier file goes: a part being written at once, a finished file unless
  // it was dragged (a program may have linked it).
  void release(const Entry& entry) {
    std::error_code ec;
    if (entry.part) {
      ::unlink(part_file(claim->folder, entry.n).c_str());
    } else if (!std::filesystem::exists(dragged_mark(claim->folder, entry.n), ec)) {
      std::filesystem::remove_all(entry_folder(claim->folder, entry.n), ec);
    }
  }

  Expected<std::shared_ptr<Part>> start(const std::string& slot, std::string name, std::uint64_t size) {
    if (auto error = claim_folder()) return *error;
    if (auto old = slots.find(slot); old != slots.end()) {
      release(old->second);
      slots.erase(old);
    }
    Entry entry{next++, std::move(name), std::make_shared<Part>()};
    const std::string path = part_file(claim->folder, entry.n);
    entry.part->fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!entry.part->fd) return Error{"drag-out: cannot create " + path + ": " + std::strerror(errno)};
    entry.part->size = size;
    auto part = entry.part;
    slots[slot] = std::move(entry);
    return part;
  }

  Expected<std::shared_ptr<Part>> accept(const DragOutSlice& slice) {
    if (!valid_slot(slice.slot)) return Error{"drag-out: a slot is 1 to 64 letters, digits, '-' or '_'"};
    if (slice.offset > slice.size) return Error{"drag-out: a slice begins past the file's end"};
    const std::string name = safe_file_name(slice.name);
    if (slice.offset == 0) return start(slice.slot, name, slice.size);
    auto it = slots.find(slice.slot);
    const Part* part = it == slots.end() ? nullptr : it->second.part.get();
    if (!part || part->busy || it->second.name != name || part->size != slice.size || part->written != slice.offset)
      return Error{"drag-out: the slice at " + std::to_string(slice.offset) + " does not follow the bytes written for " +
                   slice.slot};
    return it->second.part;
  }

  // Back on the main thread after a slice: the address once the file is complete.
  Expected<std::string> settle(const std::string& slot, const std::shared_ptr<Part>& part,
                               Expected<std::uint64_t> wrote) {
    part->busy = false;
    auto it = slots.find(slot);
    if (it == slots.end() || it->second.part != part) return Error{"drag-out: the slot's file was replaced"};
    Entry& entry = it->second;
    if (wrote.ok()) part->written += wrote.value();
    Status failed = wrote.ok() ? std::nullopt : Status(Error{"drag-out: " + wrote.error().debug});
    if (!failed && part->written < part->size) return std::string();
    const std::string dir = entry_folder(claim->folder, entry.n), path = dir + "/" + entry.name;
    if (!failed && ::mkdir(dir.c_str(), 0700) != 0) failed = Error{"drag-out: cannot create " + dir + ": " + std::strerror(errno)};
    if (!failed && ::rename(part_file(claim->folder, entry.n).c_str(), path.c_str()) != 0)
      failed = Error{"drag-out: cannot name " + path + ": " + std::strerror(errno)};
    if (failed) {
      release(entry);
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
      slots.erase(it);
      return *failed;
    }
    entry.part.reset();
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return std::string(uri.get());
  }
};

DragOutFiles::DragOutFiles(std::string parent) : state_(std::make_shared<State>()) {
  state_->parent = std::move(parent);
  sweep_ended_instances(state_->parent);
}

DragOutFiles::~DragOutFiles() {
  if (!state_->claim) return;
  // Gone only when nothing was dragged; the lock file goes while still held.
  if (clear_instance_folder(state_->claim->folder, std::filesystem::file_time_type::min()))
    ::unlink(state_->claim->lock_path.c_str());
}

const std::string& DragOutFiles::folder() const { return state_->claim ? state_->claim->folder : state_->no_folder; }

void DragOutFiles::receive(DragOutSlice slice, GInputStream* bytes, Written written) {
  auto accepted = state_->accept(slice);
  if (!accepted.ok()) return written(accepted.error());
  auto part = accepted.value();
  part->busy = true;
  auto stream = std::shared_ptr<GInputStream>(G_INPUT_STREAM(g_object_ref(bytes)), g_object_unref);
  auto wrote = std::make_shared<Expected<std::uint64_t>>(Error{"not written"});
  const int fd = part->fd.get();
  const std::uint64_t offset = slice.offset, room = part->size - slice.offset;
  std::weak_ptr<State> state = state_;
  run_on_worker([part, stream, wrote, fd, offset, room] { *wrote = write_slice(fd, stream.get(), offset, room); },
                [state, part, wrote, slot = std::move(slice.slot), written = std::move(written)] {
                  auto alive = state.lock();
                  if (!alive) return written(Error{"drag-out: the program is ending"});
                  written(alive->settle(slot, part, std::move(*wrote)));
                });
}

void DragOutFiles::mark_dragged(std::string_view uri) {
  if (!state_->claim) return;
  GCharPtr path(g_filename_from_uri(std::string(uri).c_str(), nullptr, nullptr));
  const std::string prefix = state_->claim->folder + "/";
  if (!path || !g_str_has_prefix(path.get(), prefix.c_str())) return;
  // <n>/<name>, and nothing that could lead elsewhere.
  const std::string_view rest = path.get() + prefix.size();
  const auto slash = rest.find('/');
  if (slash == 0 || slash == std::string_view::npos || rest.find_first_not_of("0123456789") != slash ||
      slash > 9 || rest.find('/', slash + 1) != std::string_view::npos || rest.substr(slash + 1).starts_with('.'))
    return;
  struct stat st;
  if (::stat(path.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string mark = dragged_mark(state_->claim->folder, std::stoul(std::string(rest.substr(0, slash))));
  UniqueFd touched(::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (touched) ::futimens(touched.get(), nullptr);  // the time of the last drag
}

}  // namespace fw
