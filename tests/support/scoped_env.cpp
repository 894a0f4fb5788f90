/*
 * Changes one environment variable for a scope and undoes the change on destruction.
 */
#include "tests/support/scoped_env.h"

#include <stdlib.h>

#include <cstdlib>

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // Copied before the change, which may invalidate getenv's pointer; a variable set to empty text
  // still counts as set.
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}
