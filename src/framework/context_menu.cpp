#include "framework/context_menu.h"

namespace fw {

namespace {

// Kept by what they are: anything the engine adds that is not known here goes, so a
// new browser item never reaches the window unseen. The engine's "no guesses found" is
// a notice that can never be chosen; the spelling items after it say the word is wrong.
bool kept_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::size_t> kept_context_menu_entries(const std::vector<WebKitContextMenuAction>& actions) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> kept;
  std::size_t separator = kNone;  // one that follows a kept item, waiting for the next
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i] == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION) {
      if (!kept.empty()) separator = i;
      continue;
    }
    if (!kept_action(actions[i])) continue;
    if (separator != kNone) kept.push_back(separator);
    separator = kNone;
    kept.push_back(i);
  }
  return kept;
}

namespace {

// The engine enables "ignore" and "learn" spelling only while the misspelt word is
// selected, and a right click leaves a caret in it. Enabled here, the item first
// selects the word at the caret, the one the menu's suggestions are for, then the
// engine acts on it, and the caret goes to the word's end. Nothing is selected while
// the menu is open, so Paste never replaces a word that was only right-clicked.
void act_on_word_at_caret(WebKitWebView* view, WebKitContextMenuItem* item) {
  GAction* action = webkit_context_menu_item_get_gaction(item);
  if (g_action_get_enabled(action)) return;  // the user selected the word: the engine acts alone
  g_simple_action_set_enabled(G_SIMPLE_ACTION(action), TRUE);
  // The engine connects its own handler once the menu is built, so it runs between
  // these two; the page takes the commands in the order they are sent.
  g_signal_connect_object(action, "activate", G_CALLBACK(+[](GAction*, GVariant*, WebKitWebView* view) {
                            webkit_web_view_execute_editing_command(view, "SelectWord");
                          }),
                          view, G_CONNECT_DEFAULT);
  g_signal_connect_object(action, "activate", G_CALLBACK(+[](GAction*, GVariant*, WebKitWebView* view) {
                            webkit_web_view_execute_editing_command(view, "MoveForward");  // a selection's end
                          }),
                          view, G_CONNECT_AFTER);
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  std::vector<WebKitContextMenuItem*> items;
  std::vector<WebKitContextMenuAction> actions;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(l->data);
    items.push_back(item);
    actions.push_back(webkit_context_menu_item_is_separator(item) ? WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                                                  : webkit_context_menu_item_get_stock_action(item));
  }
  const auto kept = kept_context_menu_entries(actions);
  for (std::size_t i = 0, k = 0; i < items.size(); ++i) {
    if (k < kept.size() && kept[k] == i) {
      ++k;
      if (actions[i] == WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING || actions[i] == WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING)
        act_on_word_at_caret(view, items[i]);
    } else {
      webkit_context_menu_remove(menu, items[i]);
    }
  }
  // Handled, with nothing to show: no empty menu pops up.
  return kept.empty();
}

}  // namespace

void keep_editing_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace fw
