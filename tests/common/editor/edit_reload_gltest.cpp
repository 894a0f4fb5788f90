// What the editor shows after an edit is what a reload of the same saved document shows: random
// edits through the editor's own entry points, with fixed seeds, each incremental state held against
// a full load of its undo snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/editor/editor_lifecycle.h"
#include "common/editor/editor_modes.h"
#include "common/editor/editor_state.h"
#include "common/editor/road_operations.h"
#include "common/editor/track_load.h"
#include "common/editor/undo_stack.h"
#include "common/model/scenery_object.h"
#include "common/road/road.h"
#include "common/utils/json.h"
#include "common/vegetation/vegetation_grid.h"
#include "tests/support/editor_recording_delegate.h"
#include "tests/support/editor_touches.h"
#include "tests/support/editor_track_builder.h"
#include "tests/support/log_capture.h"

namespace {

// Relative, for rounding only: 0.04 units at the far side of a track 400 units across.
constexpr float kTolerance = 1e-4f;

// One thing the editor shows, as numbers: a road point or segment, an object, a gate, a tree, a wire
// piece.
struct Shown {
  std::string what;
  std::vector<float> values;
  bool operator<(const Shown& other) const {
    return what != other.what ? what < other.what : values < other.values;
  }
};

float angle(float a) {
  const float turn = 6.28318531f;
  a = std::fmod(a, turn);
  return a < 0 ? a + turn : a;
}

// Meshes come from one cache, so a reload gives an object the same mesh pointers.
std::string meshes_of(const EditorSceneryObject* o) {
  char text[64];
  std::snprintf(text, sizeof text, " mesh %p handle %p", static_cast<const void*>(o->mesh),
                static_cast<const void*>(o->handle_mesh));
  return text;
}

void add_object(std::vector<Shown>& out, const char* kind, const EditorSceneryObject* o) {
  out.push_back({std::string(kind) + " " + o->name + meshes_of(o),
                 {o->position[0], o->position[1], o->z, angle(o->heading), o->road_param,
                  o->road_param >= 0 ? o->editor_value : 0.0f, static_cast<float>(o->face_to_road),
                  o->handle_mesh ? angle(o->handle_heading) : 0.0f}});
}

// Everything the editor state shows, in an order that does not depend on how it was reached.
std::vector<Shown> shown_state() {
  std::vector<Shown> out;
  for (uint32_t r = 0; r < editor_state.roads.size; ++r) {
    const Road& road = *editor_state.roads[r];
    for (uint32_t i = 0; i < road.points.size; ++i) {
      const SplinePoint& point = road.points[i];
      out.push_back({"road " + std::to_string(r) + " point " + std::to_string(i),
                     {point.in_handle.x, point.in_handle.y, point.position.x, point.position.y,
                      point.out_handle.x, point.out_handle.y, static_cast<float>(point.straight)}});
    }
    for (uint32_t i = 0; i < road.segments.size; ++i) {
      const RoadSegment& segment = road.segments[i];
      const AxisBox& box = segment.road_outline.box;
      std::vector<float> values = {box.min_x, box.min_y, box.max_x, box.max_y,
                                   static_cast<float>(segment.road_mesh.size)};
      // The built surface: its middle centre point and its highest point.
      if (!segment.centre_points.empty()) {
        const Vec2 middle = segment.centre_points[segment.centre_points.size / 2];
        values.insert(values.end(), {middle.x, middle.y});
      }
      float top = 0;
      for (const RoadVertex& vertex : segment.road_mesh) top = std::max(top, vertex.position[2]);
      values.push_back(top);
      out.push_back({"road " + std::to_string(r) + " segment " + std::to_string(i), values});
    }
  }
  for (const EditorSceneryObject* o : editor_state.objects) add_object(out, "object", o);
  if (editor_state.start_gate) add_object(out, "start", editor_state.start_gate);
  if (editor_state.finish_gate) add_object(out, "finish", editor_state.finish_gate);
  for (const EditorSceneryObject* o : editor_state.checkpoints) add_object(out, "checkpoint", o);
  for (const EditorSceneryObject* tree : vegetation_query_rect({-1e4f, -1e4f, 1e4f, 1e4f})) {
    out.push_back({std::string("tree ") + tree->name, {tree->position[0], tree->position[1], tree->z}});
  }
  const auto& wires = editor_state.power_line_state;
  for (uint32_t i = 0; i + 1 < wires.size; i += 2) {
    out.push_back(
        {"wire", {wires[i].x, wires[i].y, wires[i].z, wires[i + 1].x, wires[i + 1].y, wires[i + 1].z}});
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string describe(const Shown& s) {
  std::ostringstream text;
  text << s.what << " [";
  for (float v : s.values) text << " " << v;
  return text.str() + " ]";
}

bool agree(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (std::fabs(a[k] - b[k]) > kTolerance * std::max(1.0f, std::fabs(a[k]))) return false;
  }
  return true;
}

// The same thing within the tolerance; a wire may be drawn from either end.
bool same(const Shown& a, const Shown& b) {
  if (a.what != b.what) return false;
  if (agree(a.values, b.values)) return true;
  if (a.what != "wire") return false;
  std::vector<float> turned(b.values.begin() + 3, b.values.end());
  turned.insert(turned.end(), b.values.begin(), b.values.begin() + 3);
  return agree(a.values, turned);
}

// The first thing of one state that the other lacks, or empty when they agree within the tolerance.
// Both are sorted, so a match lies at the same place or, where rounding reordered nearly equal
// things, near it among the things of the same kind.
std::string difference(const std::vector<Shown>& edited, const std::vector<Shown>& reloaded) {
  if (edited.size() != reloaded.size()) {
    return "the edit shows " + std::to_string(edited.size()) + " things, the reload " +
           std::to_string(reloaded.size());
  }
  std::vector<bool> taken(reloaded.size(), false);
  for (size_t i = 0; i < edited.size(); ++i) {
    size_t match = i;
    if (taken[i] || !same(edited[i], reloaded[i])) {
      match = reloaded.size();
      for (size_t k = 0; k < reloaded.size() && match == reloaded.size(); ++k) {
        if (!taken[k] && same(edited[i], reloaded[k])) match = k;
      }
    }
    if (match == reloaded.size()) {
      return "after the edit: " + describe(edited[i]) + "\nafter the reload: " + describe(reloaded[i]);
    }
    taken[match] = true;
  }
  return {};
}

// A race road with a hill, a bridge and checkpoints, a side road, objects of every placement rule
// (movable, snapping onto railroads, facing the road, houses) and the camera over all of it.
BuilderTrack start_track() {
  BuilderTrack track;
  track.area_width = 1;
  track.area_height = 1;
  BuilderRoad race;
  race.points = {{40, 200},  {90, 190},         {140, 210}, {190, 200, 8, 0, 3},
                 {240, 190}, {290, 210, 10, 1}, {340, 200}, {360, 240}};
  race.start = 1;
  race.finish = 6;
  race.checkpoints = {2.5f, 4.5f};
  track.roads.push_back(race);
  BuilderRoad side;
  side.points = {{100, 300}, {200, 320}, {300, 300}};
  track.roads.push_back(side);
  track.objects = {{"electric_pole", 120, 230, 0}, {"electric_pole", 180, 235, 0},
                   {"electric_pole", 240, 228, 0}, {"rock", 200, 215, 0},
                   {"haybale", 150, 170, 0},       {"sign_left", 260, 180, 0, 1},
                   {"barn", 80, 100, 0.5f},        {"shed", 300, 120, 0}};
  return track;
}

Vec2 standing_point(const EditorSceneryObject* object) { return {object->position[0], object->position[1]}; }

// A member of the set, chosen by the generator.
const EditorSceneryObject* random_member(std::mt19937& random, const OrderedObjectSet& set) {
  auto it = set.begin();
  std::advance(it, random() % set.size());
  return *it;
}

const char* const kKinds[] = {"electric_pole", "rock", "haybale", "sign_left", "shed", "log_pile", "fence"};

class EditReload : public testing::Test {
 protected:
  void open() {
    ASSERT_TRUE(editor_prepare(delegate_, build_track_document(start_track()), 1.0f));
    editor_state.auto_move_scenery = true;
    editor_test_look_at({200, 200}, 180);
  }

  Vec2 ground_near_road(std::mt19937& random, float spread) {
    const Road& road = *editor_state.roads[random() % editor_state.roads.size];
    std::uniform_real_distribution<float> t(0, static_cast<float>(road.points.size - 1));
    std::uniform_real_distribution<float> d(-spread, spread);
    return road.eval(t(random)) + Vec2{d(random), d(random)};
  }

  Vec2 anywhere(std::mt19937& random) {
    std::uniform_real_distribution<float> c(20, 380);
    return {c(random), c(random)};
  }

  // One random edit through the editor's entry points; its name for the failure message.
  std::string edit(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0, 1);
    const Road& race = *editor_state.roads[0];
    auto race_point = [&] { return race.eval(unit(random) * static_cast<float>(race.points.size - 1)); };
    switch (random() % 17) {
      case 0:
        editor_set_mode_road_shape();
        editor_test_tap(ground_near_road(random, 2));
        return "insert a point";
      case 1: {
        editor_set_mode_road_shape();
        const Road& road = *editor_state.roads[random() % editor_state.roads.size];
        editor_test_double_tap(road.points[random() % road.points.size].position);
        return "delete a point";
      }
      case 2: {
        editor_set_mode_road_shape();
        const Road& road = *editor_state.roads[random() % editor_state.roads.size];
        const Vec2 from = road.points[random() % road.points.size].position;
        const Vec2 to = from + Vec2{40 * unit(random) - 20, 40 * unit(random) - 20};
        editor_test_pan({from, (from + to) * 0.5f, to});
        return "drag a point";
      }
      case 3:
        editor_set_mode_start();
        editor_test_tap(race_point());
        return "tap the start";
      case 4:
        editor_set_mode_finish();
        editor_test_tap(race_point());
        return "tap the finish";
      case 5: {
        const bool start = random() % 2 == 0;
        start ? editor_set_mode_start() : editor_set_mode_finish();
        const EditorSceneryObject* gate = start ? editor_state.start_gate : editor_state.finish_gate;
        editor_test_pan({standing_point(gate), race_point(), race_point()});
        return start ? "drag the start" : "drag the finish";
      }
      case 6:
        editor_set_mode_checkpoints();
        editor_test_tap(race_point());
        return "tap a checkpoint";
      case 7: {
        editor_set_mode_objects();
        const char* kind = kKinds[random() % std::size(kKinds)];
        std::snprintf(editor_state.object_kind, sizeof editor_state.object_kind, "%s", kind);
        editor_test_tap(random() % 2 ? ground_near_road(random, 25) : anywhere(random));
        editor_state.selected_object = nullptr;
        return std::string("place a ") + kind;
      }
      case 8: {
        editor_set_mode_objects();
        if (editor_state.objects.empty()) return "nothing to drag";
        const EditorSceneryObject* object = random_member(random, editor_state.objects);
        const Vec2 from = standing_point(object);
        const std::string name = std::string("drag a ") + object->name;  // a drop outside deletes it
        editor_test_tap(from);
        editor_test_pan({from, from + Vec2{10, 0}, ground_near_road(random, 20)});
        return name;
      }
      case 9: {
        editor_set_mode_segment_select();
        editor_deselect_all_segments();
        const int taps = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < taps; ++i) editor_test_tap(ground_near_road(random, 0));
        const char* names[] = {"hill up", "hill down", "add bridge", "remove bridge", "width 12"};
        const uint32_t op = random() % 5;
        if (op == 0) editor_hill_up();
        if (op == 1) editor_hill_down();
        if (op == 2) editor_add_bridge();
        if (op == 3) editor_remove_bridge();
        if (op == 4) editor_set_road_width(12);
        editor_deselect_all_segments();
        return names[op];
      }
      case 10:
        editor_set_mode_forest();
        editor_state.forest_kind = static_cast<int8_t>(random() % 2);
        editor_state.forest_brush = 0.25f;
        editor_test_tap(random() % 2 ? ground_near_road(random, 15) : anywhere(random));
        return "paint forest";
      case 11:
        editor_set_mode_create_straight();
        editor_test_tap(ground_near_road(random, 0));
        return "make a straight";
      case 12:
        editor_set_mode_objects();
        if (editor_state.objects.empty()) return "nothing to erase";
        editor_test_double_tap(standing_point(random_member(random, editor_state.objects)));
        return "erase an object";
      case 13: {
        // From a road's end the stroke extends that road, elsewhere it makes a side road.
        editor_set_mode_draw_road();
        const Road& road = *editor_state.roads[random() % editor_state.roads.size];
        const Vec2 from = random() % 2 ? road.points[road.points.size - 1].position : anywhere(random);
        const Vec2 turn = from + Vec2{60 * unit(random) - 30, 60 * unit(random) - 30};
        editor_test_pan(
            {from, (from + turn) * 0.5f, turn, turn + Vec2{60 * unit(random) - 30, 60 * unit(random) - 30}});
        return "draw a road";
      }
      case 14:
        editor_set_mode_remove_straight();
        editor_test_tap(ground_near_road(random, 0));
        return "remove a straight";
      case 15: {
        editor_set_mode_checkpoints();
        if (editor_state.checkpoints.empty()) return "no checkpoint to drag";
        editor_test_pan(
            {standing_point(random_member(random, editor_state.checkpoints)), race_point(), race_point()});
        return "drag a checkpoint";
      }
      default:
        if (editor_undo_count() < 2) return "no undo";
        editor_undo();
        editor_test_frame();
        return "undo";
    }
  }

  EditorTestScene scene_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

// Six seeds of sixty edits: a few hundred edits, every kind many times over, in about a second.
TEST_F(EditReload, EveryEditShowsWhatAReloadOfItsSnapshotShows) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    ScopedEditorRandom headings({seed * 7919u, seed * 104729u, seed * 1299709u});
    open();
    std::string history;
    for (int step = 0; step < 60; ++step) {
      LogCapture quiet;
      const std::string name = edit(random);
      history += std::to_string(step) + ": " + name + "\n";
      const std::vector<Shown> edited = shown_state();
      const std::optional<Json> snapshot = utils_json_from_string(editor_undo_newest_text());
      ASSERT_TRUE(snapshot);
      ASSERT_TRUE(editor_load_track(*snapshot));
      editor_test_frame();
      const std::string differs = difference(edited, shown_state());
      ASSERT_TRUE(differs.empty()) << "after\n" << history << differs;
    }
    editor_destroy();
  }
}

}  // namespace
