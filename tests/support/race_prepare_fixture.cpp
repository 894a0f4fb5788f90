#include "tests/support/race_prepare_fixture.h"

#include <nlohmann/json.hpp>

#include "common/race/race_state.h"
#include "tests/support/game_resources_fixture.h"

void RacePrepareTest::SetUpTestSuite() { test_load_game_resources(); }

void RacePrepareTest::TearDownTestSuite() { test_release_game_resources(); }

void RacePrepareTest::TearDown() { race_unload_track(); }

bool RacePrepareTest::prepare(const Json& document) {
  track = std::make_shared<const Json>(document);
  race_prepare(host, track);
  return host->count("racePrepareCompleted") == 1;
}
