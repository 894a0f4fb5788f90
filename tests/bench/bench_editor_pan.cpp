// One control-point drag of the race road: editor_pan_changed (the road rebuilt around the point,
// its scenery placed again, the dirty regions rebuilt) and the editor_pan_ended that follows (the
// pending scenery deleted, wires, rebuild and commit). On a 200-segment race road with 300 objects
// attached to it on a 4 x 3 area, and on a road of 8,192 points. Each repetition times one call;
// the median and the worst are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_state.h"
#include "common/editor/pan_editing.h"
#include "common/gfx/gfx_state.h"
#include "common/resources/game_resources.h"
#include "common/road/road.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_gl.h"
#include "tests/support/editor_touches.h"
#include "tests/support/editor_track_builder.h"

namespace {

constexpr int kAttachedObjects = 300;

// Objects 15 beside the race road's points, alternately left and right of it, up to the count.
std::vector<BuilderObject> attached_scenery(const BuilderRoad& road, int count) {
  const char* const kinds[] = {"rock", "haybale", "sign_left", "log_pile"};
  std::vector<BuilderObject> objects;
  const size_t step = std::max<size_t>(1, road.points.size() / static_cast<size_t>(count));
  for (size_t i = 1; i < road.points.size() && static_cast<int>(objects.size()) < count; i += step) {
    const float side = objects.size() % 2 == 0 ? 15.0f : -15.0f;
    objects.push_back({kinds[objects.size() % 4], road.points[i].x, road.points[i].y + side, 0.5f});
  }
  return objects;
}

// Opens the editor on the road (4 x 3 area) with the camera close over point `index` and a frame's
// visible segments filled.
bool open_editor(const BuilderRoad& road, int objects, uint32_t index) {
  static const bool context = [] {
    if (!bench_create_gl_context(320, 180)) return false;
    gfx_set_viewport(320, 180, 1.0f);  // the editor camera's view
    res_load_resource_list("resources.json");
    return true;
  }();
  if (!context) return false;
  editor_destroy();
  BuilderTrack track;
  track.roads.push_back(road);
  track.objects = attached_scenery(road, objects);
  track.area_width = 4;
  track.area_height = 3;
  if (!editor_prepare(std::weak_ptr<EditorDelegate>(), build_track_document(track), 1.0f)) return false;
  editor_state.mode = EDITOR_MODE_ROAD_SHAPE;
  editor_state.camera_target = editor_state.roads[0]->points[index].position;
  editor_state.camera_distance = 60;
  editor_test_frame();
  return true;
}

// A drag in progress of the middle point of a road; each timed move drags it 2 units and back by
// turns. The editor is opened and the point picked once for all repetitions on the same road.
struct Drag {
  const BuilderRoad* road = nullptr;
  Vec2 at{};
  Vec2 aside{};
  bool out = true;
};

void drag_benchmark(benchmark::State& state, const BuilderRoad& road, int objects) {
  static Drag drag;
  if (drag.road != &road) {
    const auto index = static_cast<uint32_t>(road.points.size() / 2);
    if (drag.road) editor_pan_ended();
    drag = {};
    if (!open_editor(road, objects, index)) return state.SkipWithError("no headless GL context or editor");
    const Vec2 point = editor_state.roads[0]->points[index].position;
    drag = {&road, editor_test_view_point(point), editor_test_view_point(point + Vec2{0, 2}), true};
    editor_pan_began(drag.at);
    if (editor_state.selected_point != static_cast<int32_t>(index))
      return state.SkipWithError("point not picked");
  }
  for (auto _ : state) {
    editor_pan_changed(drag.out ? drag.at : drag.aside, drag.out ? drag.aside : drag.at);
    drag.out = !drag.out;
  }
}

void BM_PanChangedRaceRoadPoint(benchmark::State& state) {
  static const BuilderRoad road = serpentine_race_road(201, 21, 70, 110);
  drag_benchmark(state, road, kAttachedObjects);
}
BENCHMARK(BM_PanChangedRaceRoadPoint)->Apply(bench_time_each_call)->Repetitions(200);

void BM_PanChangedLongRoadPoint(benchmark::State& state) {
  static const BuilderRoad road = serpentine_race_road(8192, 150, 10, 20);
  drag_benchmark(state, road, kAttachedObjects);
}
BENCHMARK(BM_PanChangedLongRoadPoint)->Apply(bench_time_each_call)->Repetitions(200);

// The end of a one-move drag on the 200-segment road.
void BM_PanEndedRaceRoadPoint(benchmark::State& state) {
  const BuilderRoad road = serpentine_race_road(201, 21, 70, 110);
  const auto index = static_cast<uint32_t>(road.points.size() / 2);
  if (!open_editor(road, kAttachedObjects, index))
    return state.SkipWithError("no headless GL context or editor");
  const Vec2 point = editor_state.roads[0]->points[index].position;
  const Vec2 at = editor_test_view_point(point);
  const Vec2 aside = editor_test_view_point(point + Vec2{0, 2});
  bool out = true;
  for (auto _ : state) {
    state.PauseTiming();
    editor_pan_began(out ? at : aside);
    editor_pan_changed(out ? at : aside, out ? aside : at);
    out = !out;
    state.ResumeTiming();
    editor_pan_ended();
  }
}
BENCHMARK(BM_PanEndedRaceRoadPoint)->Apply(bench_time_each_call)->Repetitions(40);

}  // namespace
