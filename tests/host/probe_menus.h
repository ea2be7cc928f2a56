// The window's menus as a scenario's page script sees them, through the message handler
// `menus` (a promise of the answer):
//   { rightClick: [x, y] }  a real right click at that point of the view (CSS pixels),
//                           through the X server -> true
//   { contextMenus: true }  every context menu the engine offered so far, in order, as
//                           the window would show it: null where none shows, else the
//                           entries' stock actions ("-" for a separator) -> [menu ...]
//   { contextLabels: true } the same menus with the entries' labels as shown, mnemonic
//                           marks included ("Aus_schneiden")
//   { showContextMenus: true } from now on the context menus go on screen (else they are
//                           only recorded) -> true
//   { contextMenu: true }   the context menu on screen, null while none shows ->
//                           [{ label, enabled } or "-" for a separator]
//   { contextMenuItem: label } a real click on the item of the context menu on screen
//                           with that label -> whether there was one
//   { optionList: true }    the host's open list of a select, null while none shows ->
//                           { rows: [{ label (as drawn), header, enabled, current, selected }],
//                           at: [x, y, w, h] in view pixels, surface: [r, g, b, a],
//                           rowHeight: the selected row's height in pixels }
//   { optionRow: i }        a real click on row i of the open list -> true
//   { fileChooser: true }   the file chooser on screen, null while none shows ->
//                           { title, buttons: [cancel label, accept label] }
//   { darkTheme: true }     whether GTK's own menus and dialogs take the theme's dark
//                           variant -> true or false
//   { screen: "file.png" }  the whole screen as the X server shows it, popups included,
//                           written as PNG -> whether it was written
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace probe {

void answer_menu_calls(WebKitWebView* view);

}  // namespace probe
