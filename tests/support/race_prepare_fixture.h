#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/model/scenery_object.h"
#include "common/utils/json_fwd.h"
#include "tests/support/fake_race_host.h"

// A GL suite that prepares races of track documents on the real bundle: the launch resources are
// loaded once for the suite, and each test ends with the track unloaded. The load frees the placed
// objects that only its batches and the collision world need: the suite keeps copies of them.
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

  // The last load's placed static objects (copies) and its number of texture groups, as they stood
  // just before it freed the objects without a second mesh.
  static std::vector<SceneryObject> placed_at_load;
  static size_t groups_at_load;

 private:
  static void keep_placed_objects();
};

// The same with the game's sound started at full effects volume, released after each test.
class RacePrepareWithSoundTest : public RacePrepareTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
