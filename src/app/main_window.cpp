/*
 * Sets up the single studio window. A builder collects its size, background, injected scripts and
 * style sheets, and a navigation guard; then the window is built. Only after that are the view's
 * spelling, file drops, option menus and context menu wired, because each of them takes the view
 * that build made.
 */
#include "app/main_window.h"

#include "app/app_context.h"
#include "app/builtin.h"
#include "app/desktop_fonts.h"
#include "app/download_notice_style.h"
#include "app/form_controls_style.h"
#include "app/navigation_guard.h"
#include "app/select_look.h"
#include "app/software_painting_style.h"
#include "app/spelling.h"
#include "framework/context_menu.h"
#include "framework/file_drop.h"
#include "framework/option_menu.h"
#include "framework/render_policy.h"
#include "framework/window.h"

namespace app {

fw::Status setup_main_window(fw::App& app) {
  constexpr fw::Rgba kSurface{0x1C, 0x1C, 0x1E, 0xFF};
  fw::WindowBuilder window(kMainWindow, "index.html");
  window.title(app.context().identity.name)
      .inner_size(1440, 900)
      .min_inner_size(960, 600)
      .maximized(true)
      .background(kSurface)
      .main_frame_script(std::string(desktop_script))
      .download_notice(download_notice_style())
      .main_frame_style(std::string(kFormControlsStyle))
      .main_frame_style(select_style())
      .on_navigation([&app](const fw::ParsedUrl& target) {
        // The guard gets the context's private scheme, so the studio's own pages stay in the
        // window.
        return guard_navigation(target, app.link_opener(), app.context().origin.scheme);
      });
  // Byte-made faces are preferred, and the local() style sheet is added only when no script could
  // be made; the window never gets both.
  if (auto faces = desktop_font_script())
    window.main_frame_script(std::move(*faces));
  else
    window.main_frame_style(local_font_style());
  if (fw::views_paint_in_software()) window.main_frame_style(std::string(kSoftwarePaintingStyle));
  if (auto error = window.build(app)) return error;
  // This runs after build, since app.web_view(kMainWindow) is looked up only then; a build error
  // returns first and leaves the view unwired.
  check_spelling(app.web_view(kMainWindow));
  // Recordings come in from file managers, as the page's drop zones expect.
  fw::take_file_drops(app, app.web_view(kMainWindow));
  // A studio's menus, not a browser's: its own dark lists, and editing items only.
  fw::present_option_menus(app.web_view(kMainWindow), option_list_look());
  fw::keep_editing_context_menu(app.web_view(kMainWindow));
  return std::nullopt;
}

}  // namespace app
