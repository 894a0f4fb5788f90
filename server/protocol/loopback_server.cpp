/*
 * Runs a cpp-httplib server on a thread of its own and translates between its types and the
 * handler's: a GET or POST becomes a ReceivedRequest, and the ServerAnswer that comes back becomes
 * the response. The calls go in order: bind opens the socket, present gives a TLS server its
 * certificate, start accepts on the bound socket, and stop ends that and joins the thread.
 */
#include "server/protocol/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/base/log.h"
#include "server/protocol/tls_credential.h"

namespace {

constexpr const char* kFormType = "application/x-www-form-urlencoded";

ReceivedRequest received_from(const httplib::Request& request) {
  ReceivedRequest received;
  received.method = request.method;
  // substr(1) on an empty path would throw std::out_of_range, hence the 0; "/track/publish"
  // becomes "track/publish".
  received.path = request.path.substr(request.path.empty() ? 0 : 1);
  for (const auto& [key, value] : request.params) received.params.emplace(key, value);
  received.user_agent = request.get_header_value("User-Agent");
  return received;
}

bool form_body(const httplib::Request& request) {
  std::string type = request.get_header_value("Content-Type");
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // header bytes above 127 can be.
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the start is compared, so a type followed by "; charset=UTF-8" still counts as a form.
  return type.rfind(kFormType, 0) == 0;
}

void send_answer(const ServerAnswer& answer, httplib::Response& response) {
  response.status = answer.status;
  if (!answer.cutShort) {
    response.set_content(answer.body, answer.contentType.c_str());
    return;
  }
  // The 4096 keeps the promise above what is sent even for an empty body: 100 bytes are announced
  // as 4296.
  const size_t promised = answer.body.size() * 2 + 4096;
  response.set_content_provider(promised, answer.contentType.c_str(),
                                [body = answer.body](size_t, size_t, httplib::DataSink& sink) {
                                  // The body is captured by copy because the library calls this
                                  // after send_answer has returned. Returning false after the one
                                  // write makes the library give up on the response and close the
                                  // connection.
                                  sink.write(body.data(), body.size());
                                  return false;
                                });
}

// Only the address is reused (a restart while old connections linger), never the port: a second
// server on a port in use is refused instead of sharing its requests.
void listening_socket_options(int socket) {
  const int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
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
  httplib::SSLServer* tls = nullptr;  // the server, when it speaks TLS
  std::thread thread;
};

LoopbackServer::LoopbackServer(Handler handler, bool https) : state_(std::make_unique<State>()) {
  if (https) {
    // The context gets its certificate from present(), after the port is bound.
    auto server = std::make_unique<httplib::SSLServer>([](SSL_CTX& context) {
      SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
      return SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) == 1;
    });
    // Taken before the move, which leaves `server` null; present needs the derived type to reach
    // ssl_context().
    state_->tls = server.get();
    state_->server = std::move(server);
    https_ = true;
  } else {
    state_->server = std::make_unique<httplib::Server>();
  }
  auto query = [handler](const httplib::Request& request, httplib::Response& response) {
    send_answer(handler(received_from(request)), response);
  };
  // The body is read here rather than by the library, whose own limit for form bodies is far below
  // the server's: every body up to kLoopbackMaxRequestBytes reads alike.
  auto form = [handler](const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader) {
    std::string body;
    if (!reader([&body](const char* data, size_t length) {
          body.append(data, length);
          return true;
        })) {
      // The library may already have set an error status, such as 413 for a body over the limit;
      // that one is kept, and other failed reads become 400.
      if (response.status < 400) response.status = 400;
      return;
    }
    ReceivedRequest received = received_from(request);
    // A body of another type is read but adds no parameters. Form fields go in after those of the
    // query, so for a name sent in both, values() lists the query's first.
    if (form_body(request)) {
      httplib::Params fields;
      httplib::detail::parse_query_text(body, fields);
      for (auto& [key, value] : fields) received.params.emplace(key, std::move(value));
    }
    send_answer(handler(received), response);
  };
  state_->server->Get(".*", query);
  state_->server->Post(".*", form);
  // An idle connection keeps its worker for about a second at most, which also limits how long
  // stop waits for it.
  state_->server->set_keep_alive_timeout(1);
  state_->server->set_payload_max_length(kLoopbackMaxRequestBytes);
  // Has to be set before bind, which creates the socket and applies these options in place of the
  // library's defaults.
  state_->server->set_socket_options(listening_socket_options);
}

LoopbackServer::LoopbackServer(Handler handler, const TlsCredential* tls)
    : LoopbackServer(std::move(handler), tls != nullptr) {
  if (tls) present(*tls);
}

// Destroying a joinable std::thread ends the process, so the thread is joined before State goes.
LoopbackServer::~LoopbackServer() { stop(); }

bool LoopbackServer::bind(const std::string& address, int port) {
  if (!loopback_address(address)) {
    LOG("refused to listen on %s: only this machine's loopback addresses are served", address.c_str());
    return false;
  }
  const std::string host = address == "localhost" ? "127.0.0.1" : address;
  // A host that does not resolve need not set errno, so an older error could be logged as the
  // reason; 0 gives "no such address".
  errno = 0;
  if (port == 0) {
    port_ = state_->server->bind_to_any_port(host);
  } else {
    port_ = state_->server->bind_to_port(host, port) ? port : -1;
  }
  if (port_ <= 0) {
    const int error = errno;
    LOG("cannot listen on %s port %d: %s", host.c_str(), port,
        error == EADDRINUSE ? "in use"
        : error             ? std::strerror(error)
                            : "no such address");
    return false;
  }
  return true;
}

bool LoopbackServer::present(const TlsCredential& tls) {
  // A plain server has no context, so present returns false for it.
  SSL_CTX* context = state_->tls ? state_->tls->ssl_context() : nullptr;
  if (!context || !tls.certificate() || !tls.key() ||
      SSL_CTX_use_certificate(context, tls.certificate()) != 1 ||
      SSL_CTX_use_PrivateKey(context, tls.key()) != 1 || SSL_CTX_check_private_key(context) != 1) {
    LOG("the server's certificate and key cannot be used");
    return false;
  }
  return true;
}

void LoopbackServer::start() {
  // The thread holds a bare pointer to the server, which State owns; stop joins the thread before
  // State can be destroyed.
  state_->thread = std::thread([server = state_->server.get()] { server->listen_after_bind(); });
  // cpp-httplib 0.11 has no wait_until_ready: the flag goes up as it starts accepting.
  for (int i = 0; i < 5000 && !state_->server->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void LoopbackServer::stop() {
  // This makes listen_after_bind return, without which the join would not end. The join is skipped
  // when start was not called or an earlier stop already joined.
  state_->server->stop();
  if (state_->thread.joinable()) state_->thread.join();
}
