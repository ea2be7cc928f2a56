#include "relay/curl_handles.h"

namespace relay {

EasyHandle new_easy_handle() {
  // curl_global_init is not thread-safe in every build; a function-local static runs it once.
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (init != CURLE_OK) return nullptr;
  return EasyHandle(curl_easy_init());
}

}  // namespace relay
