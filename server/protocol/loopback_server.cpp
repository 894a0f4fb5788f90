#include "server/protocol/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/base/log.h"
#include "server/protocol/tls_credential.h"

namespace {

// A request body larger than this is refused: a published track with its ghost stays far below.
constexpr size_t kMaxRequestBytes = 16u << 20;

ReceivedRequest received_from(const httplib::Request& request) {
  ReceivedRequest received;
  received.method = request.method;
  received.path = request.path.substr(request.path.empty() ? 0 : 1);
  for (const auto& [key, value] : request.params) received.params.emplace(key, value);
  received.user_agent = request.get_header_value("User-Agent");
  return received;
}

void send_answer(const ServerAnswer& answer, httplib::Response& response) {
  response.status = answer.status;
  if (!answer.cutShort) {
    response.set_content(answer.body, answer.contentType.c_str());
    return;
  }
  const size_t promised = answer.body.size() * 2 + 4096;
  response.set_content_provider(promised, answer.contentType.c_str(),
                                [body = answer.body](size_t, size_t, httplib::DataSink& sink) {
                                  sink.write(body.data(), body.size());
                                  return false;
                                });
}

}  // namespace

bool loopback_address(const std::string& address) {
  if (address == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

struct LoopbackServer::State {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
};

LoopbackServer::LoopbackServer(Handler handler, const TlsCredential* tls)
    : state_(std::make_unique<State>()) {
  if (tls) {
    state_->server = std::make_unique<httplib::SSLServer>(tls->certificate(), tls->key());
    https_ = true;
  } else {
    state_->server = std::make_unique<httplib::Server>();
  }
  auto answer = [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    send_answer(handler(received_from(request)), response);
  };
  state_->server->Get(".*", answer);
  state_->server->Post(".*", answer);
  state_->server->set_keep_alive_timeout(1);
  state_->server->set_payload_max_length(kMaxRequestBytes);
}

LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::bind(const std::string& address, int port) {
  if (!loopback_address(address)) {
    LOG("refused to listen on %s: only this machine's loopback addresses are served", address.c_str());
    return false;
  }
  const std::string host = address == "localhost" ? "127.0.0.1" : address;
  if (port == 0) {
    port_ = state_->server->bind_to_any_port(host);
  } else {
    port_ = state_->server->bind_to_port(host, port) ? port : -1;
  }
  if (port_ <= 0) {
    LOG("cannot listen on %s port %d", host.c_str(), port);
    return false;
  }
  return true;
}

void LoopbackServer::start() {
  state_->thread = std::thread([server = state_->server.get()] { server->listen_after_bind(); });
  // cpp-httplib 0.11 has no wait_until_ready: the flag goes up as it starts accepting.
  for (int i = 0; i < 5000 && !state_->server->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void LoopbackServer::stop() {
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}
