#pragma once

#include <string>

// The temporary folder of one test run: a fresh folder under TMPDIR that TMPDIR and TEST_TMPDIR
// point at for the run and every process it starts. A forked or re-executed child (a death test, a
// writer killed on purpose) ends before its own clean-up; what it left goes with the folder when the
// run that made it ends. So does what the run writes as it ends (the program's own stores are saved
// at exit, into the folder of a test that reached them): the folder is removed after that, at exit.
// A re-executed child finds the folder in the environment and only uses it.
class RunTempFolder {
 public:
  RunTempFolder();
  RunTempFolder(const RunTempFolder&) = delete;
  RunTempFolder& operator=(const RunTempFolder&) = delete;
};
