/*
 * Passes reachability changes on to the shell through a weak pointer, so the handler does not keep
 * it alive.
 */
#include "app/shell/shell_reachability.h"

#include "app/shell/app_shell.h"

ShellReachability::ShellReachability(std::unique_ptr<Reachability> monitor, std::weak_ptr<AppShell> shell)
    : monitor_(std::move(monitor)) {
  monitor_->setChangeHandler([shell = std::move(shell)](bool reachable) {
    if (auto alive = shell.lock()) alive->reachabilityChanged(reachable);
  });
}
