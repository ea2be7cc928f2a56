// Which command the undo keys ask for, by the letter the keyboard's layout types.
#include "framework/edit_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr guint kCtrl = GDK_CONTROL_MASK, kShift = GDK_SHIFT_MASK;
// The keys US keyboards label Y and Z; a German keyboard swaps their letters.
constexpr guint16 kKeyY = 29, kKeyZ = 52;

// A German layout after a US one types in the second group: the letter, not the key or
// the first group, decides. Caps Lock and Num Lock change nothing; Alt is another key.
TEST(EditKeys, TheLetterTheLayoutTypesDecidesAndOnlyCtrlOrCtrlShiftCount) {
  struct Case {
    const char* keys;
    guint keyval, state;
    guint16 key;
    guint8 group;
    const char* command;  // null: none
  } const cases[] = {
      {"Ctrl+Z", GDK_KEY_z, kCtrl, kKeyZ, 0, "Undo"},
      {"Ctrl+Shift+Z", GDK_KEY_Z, kCtrl | kShift, kKeyZ, 0, "Redo"},
      {"Ctrl+Y", GDK_KEY_y, kCtrl, kKeyY, 0, "Redo"},
      {"German Ctrl+Z", GDK_KEY_z, kCtrl, kKeyY, 1, "Undo"},
      {"German Ctrl+Shift+Z", GDK_KEY_Z, kCtrl | kShift, kKeyY, 1, "Redo"},
      {"German Ctrl+Y", GDK_KEY_y, kCtrl, kKeyZ, 1, "Redo"},
      {"Ctrl+Z with Caps Lock", GDK_KEY_Z, kCtrl | GDK_LOCK_MASK, kKeyZ, 0, "Undo"},
      {"Ctrl+Shift+Z with Caps Lock", GDK_KEY_z, kCtrl | kShift | GDK_LOCK_MASK, kKeyZ, 0, "Redo"},
      {"Ctrl+Z with Num Lock", GDK_KEY_z, kCtrl | GDK_MOD2_MASK, kKeyZ, 0, "Undo"},
      {"Ctrl+Alt+Z", GDK_KEY_z, kCtrl | GDK_MOD1_MASK, kKeyZ, 0, nullptr},
      {"Ctrl+Shift+Y", GDK_KEY_Y, kCtrl | kShift, kKeyY, 0, nullptr},
      {"Z", GDK_KEY_z, 0, kKeyZ, 0, nullptr},
      {"Shift+Z", GDK_KEY_Z, kShift, kKeyZ, 0, nullptr},
      {"Ctrl+X", GDK_KEY_x, kCtrl, 53, 0, nullptr},
  };
  for (const auto& c : cases) {
    GdkEventKey key{};
    key.type = GDK_KEY_PRESS;
    key.keyval = c.keyval;
    key.state = c.state;
    key.hardware_keycode = c.key;
    key.group = c.group;
    const char* command = fw::edit_key_command(key);
    EXPECT_EQ(command ? std::string(command) : "none", c.command ? c.command : "none") << c.keys;
  }
}

}  // namespace
