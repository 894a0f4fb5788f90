#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/protocol/received_request.h"

class TlsCredential;

// How a server answers one request.
struct ServerAnswer {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  // The answer promises more than it sends: the peer sees the connection close in the middle.
  bool cutShort = false;
};

// A request body larger than this is refused (413) whatever its encoding: a published track at the
// game's own cap fits even with every byte percent-encoded, with its author's run.
inline constexpr size_t kLoopbackMaxRequestBytes = 24u << 20;

// An HTTP server that listens on a loopback address only, over TLS when asked to, and hands each GET
// and POST request (the parameters of its query and of a url-encoded form body read) to one handler.
// The handler runs on the server's worker threads, several at once.
class LoopbackServer {
 public:
  using Handler = std::function<ServerAnswer(const ReceivedRequest& request)>;

  // Over TLS when `https`, with the credential given to present() before start.
  LoopbackServer(Handler handler, bool https);
  // Over TLS with `tls` when one is given (the server adds its own references to it), else plain.
  LoopbackServer(Handler handler, const TlsCredential* tls);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds `address` (a loopback address: 127.0.0.0/8, ::1 or "localhost") at `port`, 0 letting the
  // system pick; false, logged ("cannot listen on 127.0.0.1 port 47100: in use"), for any other
  // address or when the port cannot be bound. A port another server listens on is in use: it is
  // never shared.
  bool bind(const std::string& address, int port);
  // The certificate and key a TLS server answers with; false, logged, when they cannot be used.
  bool present(const TlsCredential& tls);
  // Answers on a thread of its own from now until stop; returns once it accepts connections.
  void start();
  // Stops answering and joins the thread; the port then refuses connections.
  void stop();

  int port() const { return port_; }
  bool https() const { return https_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  int port_ = 0;
  bool https_ = false;
};

// Whether `address` is one of this machine's loopback addresses: 127.0.0.0/8, ::1 or "localhost".
bool loopback_address(const std::string& address);
