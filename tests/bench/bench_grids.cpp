// The ground and vegetation grids on the largest track area (4 x 3 area cells) of the bundle's
// forest theme: a brush stroke, the editor's ground frame, the race's ground batches and the race's
// forest of a fully painted track.
#include <benchmark/benchmark.h>

#include <string>

#include "common/celltree/scratch_arena.h"
#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "common/ground/ground_draw.h"
#include "common/ground/ground_grid.h"
#include "common/model/ground_batch.h"
#include "common/model/scenery_object.h"
#include "common/resources/game_resources.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bench_gl.h"

namespace {

// The headless context with the engine's programs, the resource list (themes, vegetation patterns)
// and the forest theme on a 4 x 3 area, made once.
bool prepare_scene() {
  static bool ready = [] {
    if (!bench_create_gl_context(320, 180)) return false;
    res_load_resource_list("resources.json");
    if (!res_set_current_scene("theme1", 1, 1) || !res_set_track_area(4, 3, nullptr)) return false;
    return true;
  }();
  return ready;
}

// A grid painted in bands of every surface, as the editor writes it.
std::string painted_decals() {
  ground_init(nullptr);
  for (float y = 12; y < 1200; y += 8) {
    for (float x = 12; x < 1600; x += 8) {
      ground_paint_at({x, y}, static_cast<uint8_t>(1 + static_cast<int>(x / 96 + y / 64) % 5));
    }
  }
  return ground_encode_grid();
}

void BM_GroundBrushStroke(benchmark::State& state) {
  if (!prepare_scene()) return state.SkipWithError("no headless GL context or scene");
  ground_init(painted_decals().c_str());
  uint8_t value = 2;
  for (auto _ : state) {
    ground_paint_at({800, 600}, value);
    value = value == 2 ? 3 : 2;
  }
}
BENCHMARK(BM_GroundBrushStroke);

void BM_GroundEditorFrame(benchmark::State& state) {
  if (!prepare_scene()) return state.SkipWithError("no headless GL context or scene");
  ground_init(painted_decals().c_str());
  for (auto _ : state) {
    ground_draw_editor({600, 500, 760, 590});
    gl.Finish();
  }
}
BENCHMARK(BM_GroundEditorFrame)->Unit(benchmark::kMicrosecond);

void BM_GroundRaceMesh(benchmark::State& state) {
  if (!prepare_scene()) return state.SkipWithError("no headless GL context or scene");
  const std::string decals = painted_decals();
  ScratchArena arena;
  scratch_arena_init(&arena, 307200);
  for (auto _ : state) {
    MicroVector<GroundBatch*> batches = ground_build_race_mesh(200, decals.c_str(), &arena);
    for (GroundBatch* batch : batches) {
      model_free_ground_batch(batch);
      delete batch;
    }
  }
  scratch_arena_destroy(&arena);
}
BENCHMARK(BM_GroundRaceMesh)->Unit(benchmark::kMillisecond);

void BM_VegetationRaceForest(benchmark::State& state) {
  if (!prepare_scene()) return state.SkipWithError("no headless GL context or scene");
  vegetation_load_editor(nullptr);
  vegetation_fill_rect({0, 0, 1600, 1200}, 1);
  const std::string coverage = vegetation_encode_grid();
  vegetation_destroy();
  size_t trees = 0;
  for (auto _ : state) {
    MicroVector<SceneryObject*> forest = vegetation_load_race_objects(coverage.c_str());
    trees = forest.size;
    for (SceneryObject* tree : forest) delete tree;
  }
  state.counters["trees"] = static_cast<double>(trees);
}
BENCHMARK(BM_VegetationRaceForest)->Unit(benchmark::kMillisecond);

}  // namespace
