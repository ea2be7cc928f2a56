/*
 * Points the web context's network traffic at a proxy in custom mode with no ignored hosts. It
 * then loads one certificate from a file, stops with a fault when the file cannot be read, and
 * allows that certificate for each of the given hosts.
 */
#include "probe_network.h"

#include "framework/fault.h"
#include "framework/gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace probe {

void route_through_fakes(WebKitWebContext* context, const std::string& proxy_uri, const std::string& cert_file,
                         const std::vector<std::string>& hosts) {
  std::unique_ptr<WebKitNetworkProxySettings, decltype(&webkit_network_proxy_settings_free)> settings(
      webkit_network_proxy_settings_new(proxy_uri.c_str(), nullptr), webkit_network_proxy_settings_free);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings.get());
  GError* error = nullptr;
  auto certificate = fw::adopt(g_tls_certificate_new_from_file(cert_file.c_str(), &error));
  // Takes ownership of any error so it is freed; its message is read only when loading failed,
  // which is when it is set.
  fw::GErrorPtr failed(error);
  if (!certificate) fw::fault("probe: cannot read " + cert_file + ": " + failed->message);
  // Trusting this one certificate for these hosts leaves every other check of the engine as it is.
  for (const auto& host : hosts) webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), host.c_str());
}

}  // namespace probe
