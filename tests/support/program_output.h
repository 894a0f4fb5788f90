#pragma once

#include <string>

// Runs a shell command line (the e2e tests start the game with it) and collects what it prints on
// standard output; the command's own redirections decide what else is collected.
struct ProgramOutput {
  int exit_code;  // -1 when it could not be started or did not exit normally
  std::string printed;
};
ProgramOutput program_output(const std::string& command);
