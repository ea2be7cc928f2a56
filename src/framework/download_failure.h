// Why a download could not be saved, in the few kinds a user can act on.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

enum class DownloadFailure { kFolderNotWritable, kFolderMissing, kDiskFull, kCancelled, kOther };

// The cause behind a system error number from making or writing a file.
DownloadFailure failure_from_errno(int error_number);

// What the download folder looks like after the engine gave up on a download.
struct FolderFacts {
  bool exists = false;  // as a folder
  bool writable = false;
  std::uint64_t free_bytes = 0;
};

FolderFacts folder_facts(const std::string& folder);

// The engine reports a full disk or a vanished folder only as a cancelled load, so the
// folder tells the cause: a download of `expected_bytes` (0: unknown) that no longer
// fits is a full disk. `cancelled` is an explicit cancellation of the download.
DownloadFailure failure_from_folder(bool cancelled, const FolderFacts& folder, std::uint64_t expected_bytes);

}  // namespace fw
