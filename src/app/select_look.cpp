#include "app/select_look.h"

#include "app/desktop_fonts.h"

namespace app {

std::string select_style() {
  // The field as browsers draw a select that the page styles: the text 4 px further in
  // than the page's padding, the line at the font's normal height with 1 px above and
  // below (so the field is no taller than a text field), and a chevron in the text's
  // colour 3 px inside the right border, with the text kept clear of it. The page's
  // own rule sets background and padding as author rules; a user sheet wins over them
  // only with !important.
  return "select{-webkit-appearance:none!important;appearance:none!important;line-height:normal!important;"
         "padding:8px 25px 8px 14px!important;"
         "background-image:url(\"data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='10' height='6'%3E"
         "%3Cpath d='M1 1l4 4 4-4' fill='none' stroke='%23F5F5F7' stroke-width='2'/%3E%3C/svg%3E\")!important;"
         "background-repeat:no-repeat!important;background-position:right 3px center!important}";
}

fw::OptionListLook option_list_look() {
  return {
      .surface = {0x1C, 0x1C, 0x1E, 0xFF},    // the window's surface
      .border = {0x3A, 0x3A, 0x3E, 0xFF},     // the hairline on that surface
      .text = {0xF5, 0xF5, 0xF7, 0xFF},       // main text
      .muted = {0x8E, 0x8E, 0x93, 0xFF},      // labels
      .highlight = {0x3A, 0x2B, 0x57, 0xFF},  // the active view button's violet on the surface
      .font_family = "\"" + stack_font_family() + "\"",  // as the select itself
      .font_px = 13,
  };
}

}  // namespace app
