#include "framework/file_drop_hand_over.h"

#include "framework/app.h"
#include "framework/gobject_ptr.h"

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <memory>

namespace fw {

namespace {

// The page gets the files the way the engine gives chosen files (backed by the files
// on disk, read only when the page reads them): the host answers the input's chooser
// with the links to the dropped files, and the input's change sends one drop event
// with them, each named with its file's own name (a File around a File copies no
// bytes). Nothing here waits or times out, so no files are given up while the host
// still holds them. Called again for the same drop, it clicks the same input again.
constexpr const char* kDeliver = R"JS(
  let input = [...document.querySelectorAll('input[type=file]')].find((i) => i.accept === type);
  if (!input) {
    input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    input.hidden = true;
    input.accept = type;
    input.addEventListener('change', (e) => {
      e.stopPropagation();
      input.remove();
      const names = new Map(Object.entries(JSON.parse(named)));
      const data = new DataTransfer();
      for (const f of input.files) {
        if (names.has(f.name)) data.items.add(new File([f], names.get(f.name), { type: f.type, lastModified: f.lastModified }));
      }
      const target = document.elementFromPoint(x, y) || document.body;
      target.dispatchEvent(new DragEvent('drop', {
        bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, dataTransfer: data,
      }));
    });
    input.addEventListener('cancel', () => input.remove());
    document.documentElement.appendChild(input);
  }
  input.click();
)JS";

// The start of the accept that names a drop's input; a random rest follows, which
// no other frame can guess.
constexpr const char* kDropType = "application/x-fw-drop-";

// How soon a drop's click that opened no chooser is made again: the engine opens
// none while another is open, the page's own or the one just answered.
constexpr guint kAgainMillis = 250;

std::string drop_type_of(WebKitFileChooserRequest* request) {
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  for (; types && *types; ++types)
    if (g_str_has_prefix(*types, kDropType)) return *types;
  return {};
}

struct Delivery {
  FileDropHandOver* hand_over;
  std::string type;
};

}  // namespace

FileDropHandOver::FileDropHandOver(App& app, WebKitWebView* view) : app_(app), view_(view) {
  g_signal_connect(view, "run-file-chooser",
                   G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) -> gboolean {
                     return static_cast<FileDropHandOver*>(self)->answer(request);
                   }),
                   this);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<FileDropHandOver*>(self)->forget_all();
                   }),
                   this);
}

bool FileDropHandOver::page_takes_drops() const {
  const char* uri = webkit_web_view_get_uri(view_);
  const std::string origin = app_.context().origin.text() + "/";
  return uri && g_str_has_prefix(uri, origin.c_str());
}

void FileDropHandOver::add(int x, int y, std::vector<LinkedFile> files) {
  const double zoom = webkit_web_view_get_zoom_level(view_);
  GCharPtr id(g_uuid_string_random());
  drops_.push_back({kDropType + std::string(id.get()), x / zoom, y / zoom, std::move(files)});
  if (drops_.size() == 1) deliver_first();
}

void FileDropHandOver::deliver_first() {
  const Drop& drop = drops_.front();
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "type", "s", drop.type.c_str());
  g_variant_dict_insert(&args, "x", "d", drop.x);
  g_variant_dict_insert(&args, "y", "d", drop.y);
  nlohmann::json named = nlohmann::json::object();  // each link's name to its file's own
  for (const LinkedFile& file : drop.files) {
    GCharPtr link(g_path_get_basename(file.link.c_str()));
    named[link.get()] = file.name;
  }
  g_variant_dict_insert(&args, "named", "s", named.dump().c_str());
  // The call holds the view, and with it this object, until it has answered.
  webkit_web_view_call_async_javascript_function(
      view_, kDeliver, -1, g_variant_dict_end(&args), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer delivery_ptr) {
        std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(delivery_ptr));
        GError* error = nullptr;
        GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
        GErrorPtr owned(error);
        delivery->hand_over->delivered(delivery->type, !error);
      },
      new Delivery{this, drop.type});
}

void FileDropHandOver::next() {
  again_.cancel();
  drops_.pop_front();
  if (!drops_.empty()) deliver_first();
}

void FileDropHandOver::delivered(const std::string& type, bool ran) {
  if (drops_.empty() || drops_.front().type != type) return;  // answered already, or its page has gone
  if (!ran) return next();  // the page could not run it, so never asks for these files
  // The chooser that a click opens is asked for before the call answers; none was.
  again_.start(kAgainMillis, [this] { deliver_first(); });
}

bool FileDropHandOver::answer(WebKitFileChooserRequest* request) {
  const std::string type = drop_type_of(request);
  if (type.empty()) return false;  // the page's own input: the usual chooser
  if (drops_.empty() || drops_.front().type != type) {
    // A drop this page is not to have (any more): no dialog in place of its files.
    webkit_file_chooser_request_cancel(request);
    return true;
  }
  if (page_takes_drops()) {
    std::vector<const gchar*> files;
    for (const auto& file : drops_.front().files) files.push_back(file.link.c_str());
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, files.data());
  } else {
    webkit_file_chooser_request_cancel(request);
  }
  next();
  return true;
}

void FileDropHandOver::forget_all() {
  again_.cancel();
  drops_.clear();
}

}  // namespace fw
