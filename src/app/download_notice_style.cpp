/*
 * Fills the framework's download notice style with German texts, the studio's dark colours as RGBA
 * bytes with alpha last, and the font family the host's widgets use. The border is white at a low
 * alpha, so it shows as a faint line on the surface.
 */
#include "app/download_notice_style.h"

#include "app/desktop_fonts.h"

namespace app {

fw::DownloadNoticeStyle download_notice_style() {
  fw::DownloadNoticeStyle style;
  style.texts = {
      .saving = "{file} wird in {folder} gespeichert …",
      .saved = "{file} gespeichert in {folder}",
      .failed = "{file} nicht gespeichert",
      .folder_not_writable = "Keine Berechtigung, in {folder} zu schreiben.",
      .folder_missing = "Den Ordner {folder} gibt es nicht.",
      .disk_full = "Auf dem Datenträger ist nicht genug Platz.",
      .cancelled = "Der Download wurde abgebrochen.",
      .other = "Die Datei konnte nicht geschrieben werden.",
      .open_failed = "Kein Programm zum Öffnen gefunden.",
      .reveal_failed = "Kein Dateimanager zum Zeigen gefunden.",
      .open = "Öffnen",
      .show_in_folder = "Im Ordner zeigen",
      .cancel = "Abbrechen",
      .close = "Schließen",
      .home_folder = "Persönlicher Ordner",
  };
  // The studio's colours, the surface a step above the window's so the line stands out.
  style.colours = {
      .surface = {0x26, 0x26, 0x29, 0xFF},
      .button = {0x33, 0x33, 0x37, 0xFF},
      .border = {0xFF, 0xFF, 0xFF, 0x1F},
      .text = {0xF5, 0xF5, 0xF7, 0xFF},
      .accent = {0xB4, 0x8A, 0xF7, 0xFF},
      .accent_deep = {0x8F, 0x5B, 0xEA, 0xFF},
      .error = {0xFF, 0x8A, 0x8A, 0xFF},
  };
  // The family is quoted because stack names such as "Helvetica Neue" contain a space; each call
  // runs the fontconfig lookup again.
  style.font_family = "\"" + stack_font_family() + "\"";
  return style;
}

}  // namespace app
