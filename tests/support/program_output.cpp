#include "tests/support/program_output.h"

#include <sys/wait.h>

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
