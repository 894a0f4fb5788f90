/*
 * Holds the libcurl start-up and the transfer options shared by the request client and the
 * reachability probe.
 */
#include "platform/net/curl_setup.h"

#include <curl/curl.h>

#include <mutex>

void net_curl_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void net_curl_apply_config(void* handle, const std::string& url, const HttpClientConfig& config) {
  CURL* easy = static_cast<CURL*>(handle);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for its time-outs, which is unsafe with several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config.ca_bundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, config.ca_bundle.c_str());
  // Seconds become whole milliseconds: 20.0 gives 20000.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(config.timeout * 1000.0));
}
