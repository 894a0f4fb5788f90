/*
 * Runs commands through the shell and gathers their standard output, either to the end or until a
 * marker calls for a kill. Both functions read to end of file before they collect the exit status,
 * so a command that fills the pipe is not left blocked.
 */
#include "tests/support/program_output.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

ProgramOutput program_output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  ProgramOutput output{0, ""};
  char chunk[4096];
  while (size_t read = fread(chunk, 1, sizeof chunk, pipe)) output.printed.append(chunk, read);
  const int status = pclose(pipe);
  output.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

ProgramOutput program_output_killed_at(const std::string& command, const std::string& marker) {
  const std::string line = "exec " + command;
  int ends[2];
  if (pipe(ends) != 0) return {-1, ""};
  const pid_t child = fork();
  if (child < 0) return {-1, ""};
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit leaves alone the stdio buffers copied from the parent,
    // which exit would flush a second time.
    _exit(127);
  }
  // While the parent holds this write end, read cannot report end of file and the loop below would
  // not finish.
  close(ends[1]);
  ProgramOutput output{0, ""};
  bool killed = false;
  char chunk[4096];
  for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The marker may straddle two chunks.
    const size_t from = output.printed.size() > marker.size() ? output.printed.size() - marker.size() : 0;
    output.printed.append(chunk, static_cast<size_t>(got));
    if (!killed && output.printed.find(marker, from) != std::string::npos) {
      // Reading goes on after the kill to drain the pipe, so the output may run past the marker.
      kill(child, SIGKILL);
      killed = true;
    }
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A command ended by SIGKILL gives -1; one that had already exited when its marker was read
  // keeps its own code.
  output.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}
