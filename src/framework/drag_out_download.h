// A page's blob copied into a drag-out file by the engine itself: its network process,
// which holds the blob, writes the bytes straight to the file, so that neither the
// page, nor this process, nor the window's thread moves them.
#pragma once

#include "framework/drag_out_files.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitDownload WebKitDownload;

namespace fw {

// On the main thread once the file is written: its file:// address, or why it is not.
using DragOutDone = std::function<void(Expected<std::string>)>;

// Whether `download` is such a copy rather than a save the page started.
bool is_drag_out_copy(WebKitDownload* download);

// Downloads `blob_url` (a blob of `view`'s page, `size` bytes) into `part`.
void download_into(WebKitWebView* view, const std::string& blob_url, std::uint64_t size,
                   std::shared_ptr<DragOutPart> part, DragOutDone done);

}  // namespace fw
