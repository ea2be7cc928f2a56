// The download notice over the probe's web view, as the user sees it.
#pragma once

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;

namespace probe {

// One entry per line, top to bottom: { texts, running, buttons: [{ label, x, y }] }: the
// texts it shows, whether its progress shows, and each button with its middle in the
// view's coordinates, for a real click.
nlohmann::json download_notice_lines(WebKitWebView* view);

}  // namespace probe
