// A select's open list, presented by the host in the application's own colours.
#pragma once

#include "framework/window.h"

#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace fw {

// The colours and type of the open list.
struct OptionListLook {
  Rgba surface;    // the list's background
  Rgba border;     // its outline
  Rgba text;       // entries
  Rgba muted;      // group headers and disabled entries
  Rgba highlight;  // the entry under the pointer or the keys
  std::string font_family;  // a CSS family list
  int font_px;              // the text's size, grown and shrunk with the page's zoom
};

// From now on the lists of the selects in `view` open as menus of the host: every
// entry and group label as plain text, once, in order, in the colours of `look`,
// under the select, with the current entry marked; pointer and keys choose an entry.
void present_option_menus(WebKitWebView* view, const OptionListLook& look);

// The style class of the host's option lists.
inline constexpr const char* kOptionListClass = "fw-option-list";

}  // namespace fw
