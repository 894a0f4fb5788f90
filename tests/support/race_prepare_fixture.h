#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/utils/json_fwd.h"
#include "tests/support/fake_race_host.h"

// A GL suite that prepares races of track documents on the real bundle: the launch resources are
// loaded once for the suite, and each test ends with the track unloaded.
class RacePrepareTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void TearDown() override;

  // Prepares a race of the document for `host`; true when the host heard racePrepareCompleted. The
  // document is kept in `track` for the race.
  bool prepare(const Json& document);

  std::shared_ptr<FakeRaceHost> host = std::make_shared<FakeRaceHost>();
  std::shared_ptr<const Json> track;
};
