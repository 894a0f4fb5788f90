#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/geometry/aabb_tree_2d.h"
#include "common/microstl/micro_vector.h"
#include "common/race/race_host.h"
#include "common/race_scenery/race_scene_batches.h"
#include "common/utils/json_fwd.h"

// The race engine's one module-level state and the operations the race screen calls to prepare and
// end a race. Main (GL) thread only; nothing here takes a lock.

class CollisionObject;
struct RaceCar;
struct RaceHud;
struct RaceMinimap;
struct RaceTouchControls;
struct DynamicSceneryObject;
struct GhostDrawList;
class RigidBody;
struct GroundBatch;
struct Road;
struct SceneryObject;
struct TrackFx;

// Race states, the state code.
enum RaceStateCode : int32_t {
  RACE_PREPARED = 0,
  RACE_COUNTDOWN = 1,
  RACE_RUNNING = 2,
  RACE_FINISHED = 3,  // a car crossed the finish and is coasting
  RACE_REPORTED = 4,
};

// The static objects drawn with one texture, in the order they were added.
struct SceneryGroup {
  uint32_t texture;
  MicroVector<SceneryObject*> objects;
};

// The movable objects that must stay in the world, ordered by their body's serial (given when the
// body first enters the world), so that every walk over them repeats from run to run.
struct ActivationMap {
  std::vector<std::pair<uint32_t, DynamicSceneryObject*>> entries;  // ascending serial
  // Work lists of each step, kept so that steps do not allocate.
  std::vector<DynamicSceneryObject*> awake;
  std::vector<RigidBody*> removal;
  MicroVector<void*> near;
};

struct RaceState {
  RaceHostRef host;
  std::weak_ptr<const Json> track;
  int32_t state_code = RACE_PREPARED;
  uint8_t paused = 0;
  int32_t race_type = 0;
  double accumulator = 0;
  double race_time = 0;
  float interpolation = 0;
  float frame_clock = 0;
  uint8_t speed_challenge = 0;
  int32_t speed_challenge_max = 0;
  int32_t jump_challenge = 0;
  int32_t jump_challenge_max = 0;

  // Per player slot; the second slot is used only in race type 11.
  RaceCar* cars[2] = {};
  RaceTouchControls* controls[2] = {};
  RaceHud* huds[2] = {};
  int32_t replay_countdown = 0;  // fixed steps until the next replay sample
  int32_t report_slot = -1;      // the slot whose finished race awaits its report, or -1

  // The loaded track; road 0 is the race road with the start, finish and checkpoints.
  MicroVector<Road*> roads;
  MicroVector<SegmentTree2D*> segment_trees;  // one per road, same order
  RaceMinimap* minimap = nullptr;
  MicroVector<GroundBatch*> ground;
  ObjectTree2D* vegetation_tree = nullptr;      // payloads: SceneryObject, owned through the tree
  ObjectTree2D* movable_tree = nullptr;         // payloads: DynamicSceneryObject
  MicroVector<DynamicSceneryObject*> movables;  // owned, in creation order
  ActivationMap activation;
  // Static objects by texture: scenery, area bounds, gates, gate posts and trees, for the batches;
  // dropped once the load has built them.
  std::vector<SceneryGroup> scenery_groups;
  // Owned: the static objects that are not trees; after the load only those with a second mesh.
  MicroVector<SceneryObject*> placed_objects;
  CollisionObject* ground_plane = nullptr;
  bool track_loaded = false;
  int32_t saved_hill_slope_rings = 0;  // the track model's setting before the load
  TrackFx* track_fx = nullptr;         // the road batches

  // Projections of the drawn frame, set by the preparation for the drawable's size.
  float scene_projection[16] = {};
  float minimap_projection[16] = {};
  float hud_projection[16] = {};
  RaceSceneBatches scene_batches;
  GhostDrawList* ghost_draw_lists[2] = {};  // per player slot, only while there are ghosts
  // The drawing rehearsed before the start (race_warm_up.h): its steps drawn so far, and its views
  // along the road, counted by its first step.
  uint32_t warm_up_steps = 0;
  uint32_t warm_up_road_views = 0;
};

extern RaceState race_state;

// Two player slots in race type 11, else one.
inline constexpr int32_t kRaceTypeTwoPlayers = 11;
inline uint32_t race_slot_count() { return race_state.race_type == kRaceTypeTwoPlayers ? 2 : 1; }

// Prepares a race for the screen with the track document: theme, daytime and weather, track area,
// race type and challenges, then the track load. A refused preparation (no "theme", an unknown theme,
// a refused area or track) leaves the race empty and calls racePrepareFailed with the reason; a
// prepared race calls racePrepareCompleted. The track must outlive the race.
void race_prepare(const std::weak_ptr<RaceHost>& host, const std::shared_ptr<const Json>& track);

// The race reset: state 0, the cars at the start, the opponents anew, the movable objects back at their
// first poses and out of the world, race time 0 (only state 0 without a loaded track). Preparation ends
// with it; starts and restarts run it.
void race_reset();

// Frees everything of the loaded track and leaves the race empty: state 0, not paused, no time owed.
// Nothing when no track is loaded.
void race_unload_track();

// Ends the race: drops the screen, unloads the track, marks the ground's surface unset and releases
// the texture and mesh caches. The race is empty afterwards.
void race_shutdown();

// Formats a model name such as "start%d.mlz" into the caller's 48-byte buffer and returns it; a text
// of 48 characters or more stops the program.
char* race_format_name48(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
