#include "framework/drag_out_files.h"

#include "framework/downloads.h"
#include "framework/gobject_ptr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fw {

namespace {

namespace fs = std::filesystem;

bool process_ended(const std::string& name) {
  if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) return false;
  const pid_t pid = static_cast<pid_t>(std::stol(name));
  return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

bool valid_slot(std::string_view slot) {
  if (slot.empty() || slot.size() > 64) return false;
  for (char c : slot)
    if (!g_ascii_isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

Status copy_into(int fd, GInputStream* bytes) {
  char buffer[64 * 1024];
  for (;;) {
    GError* raw = nullptr;
    const gssize n = g_input_stream_read(bytes, buffer, sizeof buffer, nullptr, &raw);
    GErrorPtr error(raw);
    if (n < 0) return Error{std::string("reading the page's bytes: ") + error->message};
    if (n == 0) return std::nullopt;
    for (gssize done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return Error{std::string("writing the drag-out file: ") + std::strerror(errno)};
      done += w;
    }
  }
}

}  // namespace

DragOutFiles::DragOutFiles(std::string parent)
    : parent_(std::move(parent)), folder_(parent_ + "/" + std::to_string(::getpid())) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(parent_, ec))
    if (process_ended(entry.path().filename().string())) fs::remove_all(entry.path(), ec);
}

Expected<std::string> DragOutFiles::put(std::string_view slot, std::string_view name, GInputStream* bytes) {
  if (!valid_slot(slot)) return Error{"drag-out: a slot is 1 to 64 letters, digits, '-' or '_'"};
  const std::string file_name = safe_file_name(name);
  const fs::path dir = fs::path(folder_) / std::string(slot);
  std::error_code ec;
  fs::remove_all(dir, ec);  // the slot's earlier file goes, whatever its name
  for (const std::string& d : {parent_, folder_, dir.string()})
    if (::mkdir(d.c_str(), 0700) != 0 && errno != EEXIST)
      return Error{"drag-out: cannot create " + d + ": " + std::strerror(errno)};
  const fs::path path = dir / file_name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Error{"drag-out: cannot create " + path.string() + ": " + std::strerror(errno)};
  Status written = copy_into(fd, bytes);
  if (::close(fd) != 0 && !written) written = Error{std::string("drag-out: ") + std::strerror(errno)};
  if (written) {
    fs::remove_all(dir, ec);
    return *written;
  }
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return std::string(uri.get());
}

void DragOutFiles::remove_all() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

}  // namespace fw
