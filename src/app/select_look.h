// The studio's selects in this engine: the closed field as the studio draws its text
// fields, and the colours of the open list, which the host presents.
#pragma once

#include "framework/option_menu.h"

#include <string>

namespace app {

// A user style sheet for the window. The engine draws a select as the GTK theme's
// button unless its style turns the native look off; this gives every select the
// studio's flat dark field with a drop-down arrow, at the height of the text fields.
std::string select_style();

// The open list in the studio's window colours and the select's own font.
fw::OptionListLook option_list_look();

}  // namespace app
