#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bench_program.h"

namespace {

// The peak memory of a program run by a process that is itself large is the program's own: a small
// program reads small, one that fills a 64 MiB buffer reads about that.
TEST(ProgramPeakMemory, IsTheProgramsOwnNotTheProcessThatStartedIt) {
  std::vector<char> large(256 << 20, 1);  // this process's pages, which a forked child shares
  ASSERT_EQ(large.back(), 1);

  const ProgramRun small = bench_run_program("/bin/true", "");
  ASSERT_TRUE(small.ok);
  EXPECT_GT(small.peak_mib, 0);
  EXPECT_LT(small.peak_mib, 16);

  const ProgramRun filled = bench_run_program("dd", "if=/dev/zero of=/dev/null bs=64M count=1");
  ASSERT_TRUE(filled.ok) << filled.printed;
  EXPECT_GE(filled.peak_mib, 64);
  EXPECT_LT(filled.peak_mib, 80);
}

TEST(ProgramPeakMemory, AFailingProgramIsNotOk) {
  EXPECT_FALSE(bench_run_program("/bin/false", "").ok);
  EXPECT_FALSE(bench_run_program("/no/such/program", "").ok);
}

}  // namespace
