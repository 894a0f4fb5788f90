#pragma once

#include <string>

// A process with CAP_DAC_OVERRIDE or CAP_DAC_READ_SEARCH (root, as tests and CI often run) reads and
// writes whatever the mode bits say. Tests of files the game may not touch take these rights away, so
// they see what a player's game sees.

// Whether the calling thread may override the mode bits of files.
bool has_override_rights();

// The start of a command line that runs the rest of it without those rights (their bounding and
// inheritable sets dropped, so the program cannot take them back at exec); empty when the process has
// none to drop.
std::string without_override_rights_command();

// While alive, the calling thread has neither right in its effective set; they come back with it.
class ScopedWithoutOverrideRights {
 public:
  ScopedWithoutOverrideRights();
  ~ScopedWithoutOverrideRights();
  ScopedWithoutOverrideRights(const ScopedWithoutOverrideRights&) = delete;
  ScopedWithoutOverrideRights& operator=(const ScopedWithoutOverrideRights&) = delete;

 private:
  unsigned dropped_ = 0;  // the rights taken away
};
