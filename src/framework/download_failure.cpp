/*
 * Turns a failed save into a cause the user can act on, either from a system error number or from
 * the download folder's state afterwards. folder_facts gathers that state, and failure_from_folder
 * checks it in a fixed order: cancellation, then missing, then not writable, then too little
 * space.
 */
#include "framework/download_failure.h"

#include <glib/gstdio.h>
#include <glib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace fw {

DownloadFailure failure_from_errno(int error_number) {
  switch (error_number) {
    case EACCES: case EPERM: case EROFS:
      return DownloadFailure::kFolderNotWritable;
    case ENOENT: case ENOTDIR:
      return DownloadFailure::kFolderMissing;
    case ENOSPC: case EDQUOT:
      return DownloadFailure::kDiskFull;
    default:
      return DownloadFailure::kOther;
  }
}

FolderFacts folder_facts(const std::string& folder) {
  FolderFacts facts;
  facts.exists = g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR);
  if (!facts.exists) return facts;
  facts.writable = g_access(folder.c_str(), W_OK) == 0;
  struct statvfs fs {};
  // When statvfs fails, free_bytes stays 0, which failure_from_folder reads as a full disk.
  if (::statvfs(folder.c_str(), &fs) == 0) facts.free_bytes = std::uint64_t{fs.f_bavail} * fs.f_frsize;
  return facts;
}

DownloadFailure failure_from_folder(bool cancelled, const FolderFacts& folder, std::uint64_t expected_bytes) {
  if (cancelled) return DownloadFailure::kCancelled;
  if (!folder.exists) return DownloadFailure::kFolderMissing;
  if (!folder.writable) return DownloadFailure::kFolderNotWritable;
  // With an unknown size of 0 the bar is 1 byte, so only a folder with no space counts; expected
  // 5000 with 4096 free gives kDiskFull.
  if (folder.free_bytes < std::max<std::uint64_t>(expected_bytes, 1)) return DownloadFailure::kDiskFull;
  return DownloadFailure::kOther;
}

}  // namespace fw
