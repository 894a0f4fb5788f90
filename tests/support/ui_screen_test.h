#pragma once

#include <string>
#include <vector>

#include "tests/support/theme_fixture.h"
#include "tests/ui/ui_test_loop.h"

// The fixture of every test of the game's screens and widgets: the view tree runs on a hand-driven
// loop, pictures come from the built bundle with the insets table filled as at launch, and every
// picture name the bundle lacks fails the test (a misspelt or undrawn name shows at once, where
// the game would silently show nothing).
class UiScreenTest : public UiLoopTest {
 protected:
  UiScreenTest();
  ~UiScreenTest() override;

  // The names looked up in vain so far, each also a failure of the test.
  std::vector<std::string> missedImages;

 private:
  ScopedBundle bundle_{DUSTREK_TEST_BUNDLE_DIR};
};
