#pragma once

#include <memory>

// The owner of a scheduled call, timer or observer: while it lives the call may run, once it is
// gone the call is dropped. Any shared_ptr converts to it. An empty owner ({}) means "no owner":
// the call lives until it runs or is cancelled.
using WeakOwner = std::weak_ptr<const void>;

// True when the owner was given (even if it has since died).
inline bool weak_owner_is_set(const WeakOwner& owner) {
  WeakOwner empty;
  return owner.owner_before(empty) || empty.owner_before(owner);
}

// True when both name the same owner, whichever of its bases each was taken from; an owner that
// died still matches itself (weak_from_this in a destructor).
inline bool weak_owner_same(const WeakOwner& a, const WeakOwner& b) {
  return weak_owner_is_set(a) && !a.owner_before(b) && !b.owner_before(a);
}

// Keeps the owner alive in `keep` for the length of a call; false when the owner was set and has
// died, so the call must not run.
inline bool weak_owner_lock(const WeakOwner& owner, std::shared_ptr<const void>& keep) {
  if (!weak_owner_is_set(owner)) return true;
  keep = owner.lock();
  return keep != nullptr;
}
