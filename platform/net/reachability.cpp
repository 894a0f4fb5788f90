/*
 * Tracks whether a host accepts connections by running one probe at a time on its own libcurl
 * multi handle. One timer starts probes, and a faster one moves the current probe along until it
 * ends and its result is reported.
 */
#include "platform/net/reachability.h"

#include <curl/curl.h>

#include "platform/net/curl_setup.h"

namespace {

constexpr double kProbePumpInterval = 0.01;

}  // namespace

void Reachability::report(bool reachable) {
  // The state starts as unreachable, so a first probe that fails calls no handler.
  if (reachable == reachable_) return;
  reachable_ = reachable;
  if (handler_) handler_(reachable);
}

HostReachability::HostReachability(HttpClientConfig config, RunLoop& loop, double interval)
    : config_(std::move(config)), loop_(loop) {
  // An address no request may go to is never reachable, so nothing waits for it.
  if (config_.base_address.empty() || !http_address_allowed(config_.base_address)) return;
  net_curl_init();
  multi_ = curl_multi_init();
  startProbe();
  probe_timer_ = loop_.every(interval, alive_, [this] { startProbe(); });
}

HostReachability::~HostReachability() {
  probe_timer_.cancel();
  pump_timer_.cancel();
  endProbe();
  if (multi_) {
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
  }
}

void HostReachability::startProbe() {
  // A probe that outlasts the interval is left to finish instead of being doubled.
  if (probe_) return;
  CURL* easy = curl_easy_init();
  net_curl_apply_config(easy, config_.base_address, config_);
  // The transfer ends once the connection stands; no HTTP request is sent.
  curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
  curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
  probe_ = easy;
  pump_timer_ = loop_.every(kProbePumpInterval, alive_, [this] { pumpProbe(); });
}

void HostReachability::pumpProbe() {
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Read before endProbe, which removes the transfer and with it the validity of the message.
    bool reachable = message->data.result == CURLE_OK;
    endProbe();
    report(reachable);
    return;
  }
}

void HostReachability::endProbe() {
  pump_timer_.cancel();
  // Also reached with no probe running, as when the destructor runs between two probes.
  if (!probe_) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(probe_));
  curl_easy_cleanup(static_cast<CURL*>(probe_));
  probe_ = nullptr;
}
