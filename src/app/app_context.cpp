#include "app/app_context.h"

#include "app/builtin.h"
#include "framework/link_opener.h"

namespace app {

namespace {

// Pages of window `main` may open web, mail and phone addresses; nothing else of the
// framework's is offered to them. The application's own commands need no grant.
fw::PermissionSet main_window_permissions() {
  return fw::PermissionSet{{fw::Grant{
      kMainWindow, {fw::kOpenUrlCommand}, {"mailto:*", "tel:*", "http://*", "https://*"}}}};
}

}  // namespace

fw::AppContext build_app_context(fw::FileTable files) {
  fw::AppContext context;
  context.identity = {kProductName, {1, 0, 0}, kIdentifier};
  context.default_icon = fw::icon_from_png(icon_png);
  context.permissions = main_window_permissions();
  context.origin = {"sonnelo", "app.localhost"};
  context.files = files;
  return context;
}

}  // namespace app
