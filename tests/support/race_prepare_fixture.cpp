/*
 * Prepares races on the loaded game resources and copies their placed objects through an observer
 * that the load calls while they still exist. The copies are static because the observer is a
 * static function, with no fixture instance to reach.
 */
#include "tests/support/race_prepare_fixture.h"

#include <nlohmann/json.hpp>

#include "common/race/race_state.h"
#include "common/race_scenery/race_scenery_load.h"
#include "common/sound/sound.h"
#include "tests/support/game_resources_fixture.h"

std::vector<SceneryObject> RacePrepareTest::placed_at_load;
size_t RacePrepareTest::groups_at_load = 0;

void RacePrepareTest::keep_placed_objects() {
  placed_at_load.clear();
  for (const SceneryObject* object : race_state.placed_objects) placed_at_load.push_back(*object);
  groups_at_load = race_state.scenery_groups.size();
}

void RacePrepareTest::SetUpTestSuite() {
  test_load_game_resources();
  race_placed_objects_observer = keep_placed_objects;
}

void RacePrepareTest::TearDownTestSuite() {
  race_placed_objects_observer = nullptr;
  test_release_game_resources();
}

void RacePrepareTest::TearDown() { race_unload_track(); }

bool RacePrepareTest::prepare(const Json& document) {
  // Emptied first, so that a load which does not get as far as the observer cannot show the
  // previous track's objects.
  placed_at_load.clear();
  groups_at_load = 0;
  track = std::make_shared<const Json>(document);
  race_prepare(host, track);
  return host->count("racePrepareCompleted") == 1;
}

void RacePrepareWithSoundTest::SetUp() {
  sound_init();
  sound_set_sfx_volume(1.0f);
}

void RacePrepareWithSoundTest::TearDown() {
  // The track is unloaded while the sound is still up, the reverse of the setup order.
  RacePrepareTest::TearDown();
  sound_destroy();
}
