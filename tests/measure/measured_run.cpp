// measured_run REPORT PROGRAM [ARGUMENT...]: runs PROGRAM and writes the peak resident memory of it and
// its descendants to the file REPORT ("peak_kib N"), then exits with PROGRAM's status.
//
// The peak a parent reads of a forked child counts the pages the child shared with the parent before it
// ran anything, since a child's peak survives its exec. This program stays small, so the peak of the
// child it forks is the program's own.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measured_run REPORT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 126;
  std::FILE* report = std::fopen(argv[1], "w");
  if (!report) return 126;
  std::fprintf(report, "peak_kib %ld\n", usage.ru_maxrss);
  if (std::fclose(report) != 0) return 126;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
