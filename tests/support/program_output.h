#pragma once

#include <string>

// Runs a shell command line (the e2e tests start the game with it) and collects what it prints on
// standard output; the command's own redirections decide what else is collected.
struct ProgramOutput {
  int exit_code;  // -1 when it could not be started or did not exit normally
  std::string printed;
};
ProgramOutput program_output(const std::string& command);

// The same, the command killed (SIGKILL: no chance to save or close anything) as soon as its output
// shows `marker`; its output up to then. The command runs through "exec", so the shell's process is
// the program's.
ProgramOutput program_output_killed_at(const std::string& command, const std::string& marker);
