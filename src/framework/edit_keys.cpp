#include "framework/edit_keys.h"

#include "framework/gobject_ptr.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace fw {

namespace {

// A script world of its own: the page neither sees nor changes what runs there.
constexpr const char* kWorld = "fw-edit-keys";

// The engine keeps one undo list for the whole page: Undo in one field takes the latest
// step of any element and moves the focus there. So each key notes the field it was
// pressed in (arm), and a step the command then takes on another element is cancelled.
// The engine has moved that step to the other list by then; the opposite command,
// cancelled too, moves it back (settle).
constexpr const char* kPageSide = R"JS((() => {
  const TEXT_INPUTS = new Set(['text', 'search', 'url', 'tel', 'email', 'password', 'number']);
  const OPPOSITE = { historyUndo: 'redo', historyRedo: 'undo' };
  const armed = [];  // the field of each key whose command is still to come, in order
  let owed = null;
  let puttingBack = false;
  const focused = () => {
    let el = document.activeElement;
    while (el && el.shadowRoot && el.shadowRoot.activeElement) el = el.shadowRoot.activeElement;
    return el;
  };
  const editable = (el) => !!el && (el.isContentEditable ||
    (el instanceof HTMLTextAreaElement && !el.readOnly) ||
    (el instanceof HTMLInputElement && TEXT_INPUTS.has(el.type) && !el.readOnly));
  addEventListener('beforeinput', (e) => {
    if (!(e.inputType in OPPOSITE) || !(armed.length || puttingBack)) return;
    if (!puttingBack && e.composedPath()[0] === armed[0]) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    if (!puttingBack) owed = OPPOSITE[e.inputType];
  }, true);
  window.fwEditKeys = {
    arm() {
      const el = focused();
      if (!editable(el)) return false;
      armed.push(el);
      return true;
    },
    settle() {
      armed.shift();
      if (!owed) return;
      // In this task, so that no key or edit comes between.
      puttingBack = true;
      try { document.execCommand(owed); } finally { puttingBack = false; owed = null; }
    },
  };
})();)JS";

void on_armed(GObject* source, GAsyncResult* result, gpointer command) {
  auto* view = WEBKIT_WEB_VIEW(source);
  auto field = adopt(webkit_web_view_evaluate_javascript_finish(view, result, nullptr));
  if (!field || !jsc_value_to_boolean(field.get())) return;
  webkit_web_view_execute_editing_command(view, static_cast<const char*>(command));
  webkit_web_view_evaluate_javascript(view, "fwEditKeys.settle()", -1, kWorld, nullptr, nullptr, nullptr, nullptr);
}

// After the page: a key whose keydown the page cancelled never comes back here.
gboolean on_key(GtkWidget* view, GdkEventKey* event, gpointer) {
  const char* command = edit_key_command(*event);
  if (!command) return FALSE;
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), "fwEditKeys.arm()", -1, kWorld, nullptr, nullptr,
                                      on_armed, const_cast<char*>(command));
  return TRUE;
}

}  // namespace

const char* edit_key_command(const GdkEventKey& key) {
  const guint mods = key.state & gtk_accelerator_get_default_mod_mask();
  const guint keyval = gdk_keyval_to_lower(key.keyval);  // Shift or Caps Lock give Z
  if (mods == GDK_CONTROL_MASK && keyval == GDK_KEY_z) return WEBKIT_EDITING_COMMAND_UNDO;
  if ((mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK) && keyval == GDK_KEY_z) ||
      (mods == GDK_CONTROL_MASK && keyval == GDK_KEY_y))
    return WEBKIT_EDITING_COMMAND_REDO;
  return nullptr;
}

void add_edit_keys(WebKitWebView* view) {
  std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
      webkit_user_script_new_for_world(kPageSide, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr),
      webkit_user_script_unref);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script.get());
  // Unhandled keys come back from the page to the view, which sees them after its own
  // handler has passed them on.
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_key), nullptr);
}

}  // namespace fw
