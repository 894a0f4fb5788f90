/*
 * Keeps two bits per scancode, one for down now and one for pressed since last taken, and combines
 * them when the key is read.
 */
#include "ui/key_presses.h"

namespace {

bool known(int scancode, int keys) { return scancode >= 0 && scancode < keys; }

}  // namespace

void KeyPresses::keyDown(int scancode) {
  if (!known(scancode, kKeys)) return;
  held_.set(scancode);
  pressed_.set(scancode);
}

// The press bit survives the release: down, up, then take() gives true once and false after that.
void KeyPresses::keyUp(int scancode) {
  if (known(scancode, kKeys)) held_.reset(scancode);
}

bool KeyPresses::take(int scancode) {
  if (!known(scancode, kKeys)) return false;
  const bool counts = held_.test(scancode) || pressed_.test(scancode);
  pressed_.reset(scancode);
  return counts;
}

bool KeyPresses::isHeld(int scancode) const { return known(scancode, kKeys) && held_.test(scancode); }
