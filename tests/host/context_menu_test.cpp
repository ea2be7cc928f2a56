// Which of the engine's context-menu entries the window keeps.
#include "framework/context_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Separators are represented by NO_ACTION, the action a WebKit separator item carries.
constexpr auto kSep = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
constexpr auto kBack = WEBKIT_CONTEXT_MENU_ACTION_GO_BACK;
constexpr auto kForward = WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD;
constexpr auto kStop = WEBKIT_CONTEXT_MENU_ACTION_STOP;
constexpr auto kReload = WEBKIT_CONTEXT_MENU_ACTION_RELOAD;
// Opening and saving a link are dropped, but copying its address is kept.
constexpr auto kOpenLink = WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK;
constexpr auto kLinkWindow = WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW;
constexpr auto kLinkSave = WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK;
constexpr auto kCopyLink = WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD;
// All four image entries are dropped, including copying the image and its address.
constexpr auto kImageWindow = WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW;
constexpr auto kImageSave = WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK;
constexpr auto kImageCopy = WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD;
constexpr auto kImageAddress = WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD;
constexpr auto kCut = WEBKIT_CONTEXT_MENU_ACTION_CUT;
constexpr auto kCopy = WEBKIT_CONTEXT_MENU_ACTION_COPY;
constexpr auto kPaste = WEBKIT_CONTEXT_MENU_ACTION_PASTE;
constexpr auto kDelete = WEBKIT_CONTEXT_MENU_ACTION_DELETE;
constexpr auto kSelectAll = WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
constexpr auto kEmoji = WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI;
constexpr auto kUnicode = WEBKIT_CONTEXT_MENU_ACTION_UNICODE;
constexpr auto kInputMethods = WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS;
constexpr auto kGuess = WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS;
// This entry can never be chosen, so the expected menu drops it together with the separator that
// follows it.
constexpr auto kNoGuesses = WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND;
constexpr auto kIgnore = WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING;
constexpr auto kLearn = WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING;
constexpr auto kInspect = WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT;
// CUSTOM entries come from the page itself, and the test expects them dropped along with the
// inspector.
constexpr auto kCustom = WEBKIT_CONTEXT_MENU_ACTION_CUSTOM;
constexpr auto kAudioSave = WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK;

using Menu = std::vector<WebKitContextMenuAction>;

// kept_context_menu_entries gives indices into the offered list. They are mapped back to actions
// so that cases compare whole menus, and at() throws on an index out of range.
Menu kept(const Menu& offered) {
  Menu left;
  for (std::size_t i : fw::kept_context_menu_entries(offered)) left.push_back(offered.at(i));
  return left;
}

// Browser navigation, opening or saving links and images, the inspector and the page's own items
// go; copying, editing, spelling and input entries stay. A separator survives only between two
// kept items, and only one in a row: {kCopy, kSep, kReload, kSep, kSep, kPaste} leaves {kCopy,
// kSep, kPaste}.
TEST(ContextMenu, KeepsEditingAndCopyingAndDropsTheBrowsersItemsWithTheirSeparators) {
  struct Case {
    const char* where;
    Menu offered, left;
  } const cases[] = {
      {"empty space", {kBack, kForward, kStop, kReload}, {}},
      {"selection", {kCopy, kSep, kBack, kForward, kStop, kReload}, {kCopy}},
      {"link", {kOpenLink, kLinkWindow, kLinkSave, kCopyLink}, {kCopyLink}},
      {"image", {kImageWindow, kImageSave, kImageCopy, kImageAddress}, {}},
      {"image in a link",
       {kOpenLink, kLinkWindow, kLinkSave, kCopyLink, kSep, kImageWindow, kImageSave, kImageCopy, kImageAddress},
       {kCopyLink}},
      {"text field",
       {kCut, kCopy, kPaste, kDelete, kSep, kSelectAll, kSep, kEmoji, kSep, kUnicode, kInputMethods},
       {kCut, kCopy, kPaste, kDelete, kSep, kSelectAll, kSep, kEmoji, kSep, kUnicode, kInputMethods}},
      {"misspelt word",
       {kGuess, kGuess, kSep, kIgnore, kLearn, kSep, kCut, kCopy, kPaste},
       {kGuess, kGuess, kSep, kIgnore, kLearn, kSep, kCut, kCopy, kPaste}},
      {"misspelt word without guesses: no item that can never be chosen",
       {kNoGuesses, kSep, kIgnore, kLearn, kSep, kCut, kCopy, kPaste},
       {kIgnore, kLearn, kSep, kCut, kCopy, kPaste}},
      {"inspector and the page's own items", {kCopy, kSep, kInspect, kCustom, kAudioSave}, {kCopy}},
      {"separators at the ends and in a row", {kSep, kBack, kSep, kCopy, kSep, kSep, kReload, kSep}, {kCopy}},
      {"one separator between kept items", {kCopy, kSep, kReload, kSep, kSep, kPaste}, {kCopy, kSep, kPaste}},
      {"nothing", {}, {}},
  };
  // Each mismatch is reported with the case's where text.
  for (const auto& c : cases) EXPECT_EQ(kept(c.offered), c.left) << c.where;
}

}  // namespace
