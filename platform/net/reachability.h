#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/run_loop.h"
#include "platform/net/http_client.h"

// Whether the game server's host can be reached, and a handler told of every change.
class Reachability {
 public:
  using ChangeHandler = std::function<void(bool reachable)>;

  virtual ~Reachability() = default;
  bool reachable() const { return reachable_; }
  // Called on each change from then on (not for the current state).
  void setChangeHandler(ChangeHandler handler) { handler_ = std::move(handler); }

 protected:
  // Records the state; the handler hears of it only when it differs from the last one.
  void report(bool reachable);

 private:
  bool reachable_ = false;
  ChangeHandler handler_;
};

// Probes the host of `config.base_address` every `interval` seconds on the run loop by opening a
// connection to it (with the TLS handshake for an https address). Unreachable until a probe succeeds;
// never reachable without an address or with one that http_address_allowed refuses.
class HostReachability : public Reachability {
 public:
  HostReachability(HttpClientConfig config, RunLoop& loop, double interval);
  ~HostReachability() override;
  HostReachability(const HostReachability&) = delete;
  HostReachability& operator=(const HostReachability&) = delete;

 private:
  void startProbe();
  void pumpProbe();
  void endProbe();

  HttpClientConfig config_;
  RunLoop& loop_;
  void* multi_ = nullptr;
  void* probe_ = nullptr;
  RunLoopHandle probe_timer_;
  RunLoopHandle pump_timer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
