#pragma once

#include <cstdint>
#include <map>

#include "ui/control.h"

// The state a control shows, or-ed together; normal is none of them.
using ControlState = uint32_t;
inline constexpr ControlState kControlStateNormal = 0;
inline constexpr ControlState kControlStateHighlighted = 1u << 0;
inline constexpr ControlState kControlStateDisabled = 1u << 1;
inline constexpr ControlState kControlStateSelected = 1u << 2;

inline ControlState control_state(const Control& control) {
  return (control.isHighlighted() ? kControlStateHighlighted : 0) |
         (control.isEnabled() ? 0 : kControlStateDisabled) |
         (control.isSelected() ? kControlStateSelected : 0);
}

// Values given per control state; a state without its own value shows the normal one.
template <typename T>
class ControlStateTable {
 public:
  void set(ControlState state, const T& value) { values_[state] = value; }
  void clear(ControlState state) { values_.erase(state); }
  // The value set for exactly this state.
  const T* exact(ControlState state) const {
    auto found = values_.find(state);
    return found == values_.end() ? nullptr : &found->second;
  }
  // The value for the state, else the normal one, else null.
  const T* forState(ControlState state) const {
    const T* value = exact(state);
    return value ? value : exact(kControlStateNormal);
  }

 private:
  std::map<ControlState, T> values_;
};
