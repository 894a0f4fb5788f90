/*
 * Holds the registered shell in a function-local static, built on first use, and only weakly, so
 * registration never prolongs its life.
 */
#include "app/shell/app_shell.h"

namespace {

std::weak_ptr<AppShell>& registered_shell() {
  static std::weak_ptr<AppShell> shell;
  return shell;
}

}  // namespace

std::shared_ptr<AppShell> AppShell::sharedInstance() { return registered_shell().lock(); }

void AppShell::setSharedInstance(std::weak_ptr<AppShell> shell) { registered_shell() = std::move(shell); }
