#pragma once

#include <memory>

#include "platform/net/reachability.h"

class AppShell;

// Watches the game server's reachability for the shell: every change goes to the shell's
// reachabilityChanged (while the shell lives), and getNetworkReachable answers the current state.
class ShellReachability {
 public:
  ShellReachability(std::unique_ptr<Reachability> monitor, std::weak_ptr<AppShell> shell);
  ShellReachability(const ShellReachability&) = delete;
  ShellReachability& operator=(const ShellReachability&) = delete;

  bool getNetworkReachable() const { return monitor_->reachable(); }
  Reachability& monitor() { return *monitor_; }

 private:
  std::unique_ptr<Reachability> monitor_;
};
