// The web view's context menu as a desktop application offers it: editing in text
// fields and copying, without the browser's navigation, window, download, image and
// inspector items.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <vector>

namespace fw {

// The positions of the entries that stay, given each entry's stock action in order
// (separators have none). Editing, spelling, input-method and copy items stay; a
// separator stays only between two kept items, once.
std::vector<std::size_t> kept_context_menu_entries(const std::vector<WebKitContextMenuAction>& actions);

// From now on the context menus of `view` hold only the kept entries, and none is
// shown where no entry stays. On a misspelt word, ignoring and learning it act on the
// word under the pointer.
void keep_editing_context_menu(WebKitWebView* view);

}  // namespace fw
