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

// An HTTP server that listens on a loopback address only, over TLS when given a credential, and
// hands each GET and POST request (its query and form parameters read) to one handler. The handler
// runs on the server's worker threads, several at once.
class LoopbackServer {
 public:
  using Handler = std::function<ServerAnswer(const ReceivedRequest& request)>;

  // The credential must outlive the server (the server adds its own references to it).
  LoopbackServer(Handler handler, const TlsCredential* tls);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds `address` (a loopback address: 127.0.0.0/8, ::1 or "localhost") at `port`, 0 letting the
  // system pick; false, logged, for any other address or when the port cannot be bound.
  bool bind(const std::string& address, int port);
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
