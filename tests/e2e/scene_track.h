#pragma once

#include <cstdint>
#include <vector>

#include "common/celltree/scratch_arena.h"
#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"
#include "common/model/cell_batch.h"
#include "common/model/scenery_batch.h"
#include "common/model/shadow_batch.h"
#include "common/road/road.h"
#include "common/utils/json_fwd.h"

struct GroundBatch;

// A small hand-made track on a theme's 1 x 1 area, loaded and drawn the way a race does it
// with the track model and renderer modules: one road with a bridge and a hill running away from the
// camera, painted ground, two forests, houses, signs and other scenery beside the road, the start
// gate with its posts and the area's border.

// Places of the scene the pictures are checked at (world units).
struct SceneLandmarks {
  Vec2 road;        // on the road near the camera
  Vec2 ground;      // open grass beside the road
  Vec2 forest;      // inside the left forest
  float house[3];   // on the front wall of the house left of the road
  float gate[3];    // on the start gate's banner over the road
  float camera[3];  // the eye
  float target[3];  // the point looked at
};
extern const SceneLandmarks kSceneLandmarks;

// The names the scene takes from one theme of the bundle.
struct SceneTheme {
  const char* name;
  const char* area_surface;
  const char* road;         // road surface
  const char* border;       // road border
  const char* side;         // ground surface of the verges
  uint8_t paint[2];         // the two painted patches' values (surface index + 1)
  const char* objects[11];  // three houses, two signs, five other objects, an electric pole
};
// The forest, winter and outback themes.
extern const SceneTheme kSceneThemes[3];

// The track document: "theme", "area", "road", "decals", "vegetation_coverage", "scenery" (with
// "scenerylen") and "horiz_light_angle", written by the track writer from the scene's track source
// (tests/fixtures/track/scene_track.json) with the theme's names.
Json scene_track_document(const SceneTheme& theme);

// Everything a race keeps of a loaded track for drawing.
class SceneTrack {
 public:
  // Loads the document for the current theme, daytime and weather (the scene set-up order: the
  // track area, the scene reset and the sun first).
  explicit SceneTrack(const Json& document);
  ~SceneTrack();
  SceneTrack(const SceneTrack&) = delete;
  SceneTrack& operator=(const SceneTrack&) = delete;

  // Draws one frame into the bound target of width x height pixels, sky first.
  void draw(int width, int height);

  uint32_t tree_count() const { return trees_.size; }
  uint32_t object_count() const { return objects_.size; }

 private:
  void load_scenery(const Json& document);
  void place(const char* name, float x, float y, float heading, const char* mesh = nullptr);
  void build_road_batches();
  void build_scenery_batches();
  void draw_foliage();

  ScratchArena arena_;
  Road road_;
  MicroVector<GroundBatch*> ground_;
  MicroVector<SceneryObject*> trees_;
  MicroVector<SceneryObject*> objects_;  // scenery, gates, posts and border models
  std::vector<CellBatch> road_batches_;
  std::vector<GLuint> side_textures_;  // unit 1 of each rough batch (0 for the others)
  std::vector<SceneryBatch> scenery_batches_;
  ShadowBatch tree_shadows_;
  bool tree_sprites_ = false;  // sprites from the daytime's atlas; blobs otherwise
  GLuint tree_shadow_texture_ = 0;
};
