#pragma once

#include "platform/net/http_client.h"

// Initialises libcurl once for the process.
void net_curl_init();

// The options every transfer of ours carries: the address, HTTP(S) only, certificate and host
// verification on (with the configured authorities), the time limit, no signals.
void net_curl_apply_config(void* easy, const std::string& url, const HttpClientConfig& config);
