#pragma once

#include "platform/net/reachability.h"

// Reachability that a test flips by hand.
class FakeReachability : public Reachability {
 public:
  void set(bool reachable) { report(reachable); }
};
