#pragma once

#include <bitset>

// The keys of a screen that reads them at a pace of its own (once per fixed step, say): a key counts
// while it is held and, once, after a press that ended before it was read, so a tap that falls
// between two readings is not lost. Keys are SDL scancodes; others are ignored.
class KeyPresses {
 public:
  void keyDown(int scancode);
  void keyUp(int scancode);

  // Whether the key is held now or was pressed since it was last taken; forgets that press.
  bool take(int scancode);

  // Whether the key is down now.
  bool isHeld(int scancode) const;

 private:
  static constexpr int kKeys = 512;
  std::bitset<kKeys> held_;
  std::bitset<kKeys> pressed_;
};
