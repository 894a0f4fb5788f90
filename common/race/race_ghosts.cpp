/*
 * Turns the opponents' recorded replays into ghost cars and moves them along their samples. Setup
 * frees the old ghosts, decodes each replay, chooses a car description that can be drawn and
 * creates the ghost; the draw lists come last because they are sized from the finished ghost list.
 * Each step then computes every ghost's pose directly from the race time, keeping the pose before
 * it so that drawing can blend the two.
 */
#include "common/race/race_ghosts.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "common/race/ghost_draw.h"
#include "common/race/race_state.h"
#include "common/race/replay.h"
#include "common/race_car/race_car.h"
#include "common/race_view/pause_blur.h"
#include "common/utils/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

// Sample intervals per second of race time: a sample every 20 steps of 1/60 s.
constexpr double kSamplesPerSecond = 2.9999998435378155;

// Returns a pointer into root, usable only while root lives unchanged, or null when a key is
// missing or a value on the way is no object.
const Json* find_path(const Json& root, std::initializer_list<const char*> path) {
  const Json* value = &root;
  for (const char* key : path) {
    if (!value->is_object()) return nullptr;
    auto it = value->find(key);
    if (it == value->end()) return nullptr;
    value = &*it;
  }
  return value;
}

// A bundle file named by a text at the path, with no texture flags.
bool bundle_file_at(const Json& root, std::initializer_list<const char*> path) {
  const Json* value = find_path(root, path);
  if (!value || !value->is_string()) return false;
  const std::string& name = value->get_ref<const std::string&>();
  // Accepts names of 1 to 47 characters; a '|' is refused.
  if (name.empty() || name.size() >= 48 || name.find('|') != std::string::npos) return false;
  return utils_bundle_path(name.c_str()).has_value();
}

// A count of 0 asks for a single number. Otherwise an array needs at least count entries and only
// those are checked, so count 2 accepts [0.8, 1.3, "x"].
bool numbers_at(const Json& root, std::initializer_list<const char*> path, size_t count) {
  const Json* value = find_path(root, path);
  if (!value) return false;
  if (count == 0) return value->is_number();
  if (!value->is_array() || value->size() < count) return false;
  return std::all_of(value->begin(), value->begin() + static_cast<std::ptrdiff_t>(count),
                     [](const Json& v) { return v.is_number(); });
}

// Wraps the player's model and paint in the layout ghost_car_description_usable reads, so it can
// replace an opponent's description.
Json player_car_description() {
  Json active = race_state.host.call(&RaceHost::getActiveCar);
  Json model = active.is_object() && active.contains("model") ? active["model"] : Json::object();
  return Json{{"car", Json{{"model", model}}},
              {"active_paint", race_state.host.call(&RaceHost::getActiveCarPaint)}};
}

// Returns the signed dot product, but the weights are made from its absolute value; the caller has
// to negate the second weight when the result is negative.
float slerp_weights(const Quaternion& a, const Quaternion& b, float u, float* wa, float* wb) {
  const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float ad = std::fabs(d);
  // For nearly equal rotations sin(theta) approaches 0, so plain linear weights replace the
  // division.
  if (1.0f - ad > 0.001f) {
    const float theta = std::acos(ad), s = std::sin(theta);
    *wa = std::sin((1.0f - u) * theta) / s;
    *wb = std::sin(u * theta) / s;
  } else {
    *wa = 1.0f - u;
    *wb = u;
  }
  return d;
}

}  // namespace

bool ghost_car_description_usable(const Json& car_data) {
  const Json* car = find_path(car_data, {"car"});
  if (!car || !car->is_object()) return false;
  // The parts may sit under "model" or directly in "car".
  const Json& model = car->contains("model") ? (*car)["model"] : *car;
  if (!model.is_object()) return false;
  const Json* paint = find_path(car_data, {"active_paint"});
  // A missing paint, or one that is not a string, selects the paint named "default".
  const std::string key = paint && paint->is_string() ? paint->get<std::string>() : "default";
  for (const char* part : {"body", "windows", "brakes", "wheel"}) {
    if (!bundle_file_at(model, {part, "mesh"})) return false;
  }
  return bundle_file_at(model, {"paint", key.c_str(), "texture"}) &&
         bundle_file_at(model, {"brakes", "off"}) && numbers_at(model, {"dimensions", "front_wheel"}, 2) &&
         numbers_at(model, {"dimensions", "rear_wheel"}, 2) && numbers_at(model, {"dimensions", "z_pos"}, 0);
}

namespace {

void add_opponent_ghosts() {
  const Json opponents = race_state.host.call(&RaceHost::getOpponents);
  if (!opponents.is_array()) return;
  for (const Json& opponent : opponents) {
    if (!opponent.is_object()) continue;
    const Json* replay = find_path(opponent, {"replay"});
    if (!replay || !replay->is_string()) continue;
    MicroVector<ReplaySample> samples = replay_decode(replay->get_ref<const std::string&>());
    // Playback needs samples, so a replay that yields none makes no ghost.
    if (samples.size == 0) continue;
    Json car = opponent.contains("car_dict")
                   ? opponent["car_dict"]
                   : race_state.host.call(&RaceHost::getCarModelAndPaintWithOpponent, opponent);
    if (!ghost_car_description_usable(car)) {
      LOG("ghost: the opponent's car cannot be drawn; it drives the player's");
      car = player_car_description();
    }
    const Json* adjust = find_path(opponent, {"time_adjust"});
    double factor = adjust && adjust->is_number() ? adjust->get<double>() : 1.0;
    // The negated test also catches NaN. Playback divides by this factor, so zero, negative and
    // infinite values become 1.
    if (!(factor > 0) || !std::isfinite(factor)) factor = 1.0;
    const Json* label = find_path(opponent, {"labeltex"});
    // Points into the opponents JSON, which outlives the call below.
    const char* label_desc =
        label && label->is_string() ? label->get_ref<const std::string&>().c_str() : nullptr;
    ghost_car_create(car, samples, label_desc, factor);
  }
}

}  // namespace

void race_free_ghosts() {
  // Iterates by reference so that the null is stored back into race_state. The draw lists go
  // before the ghost list they were sized for.
  for (GhostDrawList*& list : race_state.ghost_draw_lists) {
    if (!list) continue;
    ghost_draw_list_free(list);
    delete list;
    list = nullptr;
  }
  ghost_list_destroy();
}

void race_setup_opponents() {
  race_free_ghosts();
  pause_blur_cancel();
  // Ghosts appear only in a race with a single slot; the old ones are already freed by now.
  if (race_slot_count() != 1) return;
  add_opponent_ghosts();
  if (ghost_list.size == 0) return;
  for (uint32_t slot = 0; slot < race_slot_count(); ++slot) {
    race_state.ghost_draw_lists[slot] = new GhostDrawList;
    ghost_draw_list_init(race_state.ghost_draw_lists[slot]);
  }
}

void ghost_playback(GhostCar* ghost, double race_time) {
  const MicroVector<ReplaySample>& s = ghost->samples;
  const auto n = static_cast<int64_t>(s.size);
  // The position in the samples. A larger factor plays the replay more slowly: at 10 s, factor 1
  // gives about 30 and factor 1.25 about 24. Negative times are held at the first sample.
  const double f = std::max(race_time * kSamplesPerSecond / ghost->time_factor, 0.0);
  // Past the samples the pose is left alone. An empty list also returns here, before any indexing.
  if (f >= static_cast<double>(n)) return;
  const auto i = static_cast<int64_t>(std::floor(f));
  const auto u = static_cast<float>(std::max(f - static_cast<double>(i), 0.0));
  ghost->previous_position = ghost->current_position;
  ghost->previous_rotation = ghost->current_rotation;
  // Neighbours are clamped to the ends: at i = 0 the one before is sample 0 itself, and at the
  // last sample both later ones are that sample.
  const ReplaySample& pm = s[static_cast<uint32_t>(std::max<int64_t>(i - 1, 0))];
  const ReplaySample& p0 = s[static_cast<uint32_t>(i)];
  const ReplaySample& p1 = s[static_cast<uint32_t>(std::min(i + 1, n - 1))];
  const ReplaySample& p2 = s[static_cast<uint32_t>(std::min(i + 2, n - 1))];
  const float u2 = u * u, u3 = u2 * u;
  // Cubic Hermite weights; each end's tangent is half the difference of its neighbours, which
  // keeps the speed continuous across samples. At u = 0.5 they are 0.5, 0.5, 0.125 and -0.125, so
  // samples 0, 1, 2, 3 give 1.5.
  const float h0 = 1 - 3 * u2 + 2 * u3, h1 = 3 * u2 - 2 * u3, t0 = u - 2 * u2 + u3, t1 = u3 - u2;
  auto axis = [&](float m1, float q0, float q1, float q2) {
    return q0 * h0 + q1 * h1 + (q1 - m1) * 0.5f * t0 + (q2 - q0) * 0.5f * t1;
  };
  Vector3& p = ghost->current_position;
  p.x = axis(pm.position.x, p0.position.x, p1.position.x, p2.position.x);
  p.y = axis(pm.position.y, p0.position.y, p1.position.y, p2.position.y);
  p.z = axis(pm.position.z, p0.position.z, p1.position.z, p2.position.z);

  const Quaternion& a = p0.rotation;
  const Quaternion& b = p1.rotation;
  float wa = 0, wb = 0;
  const float d = slerp_weights(a, b, u, &wa, &wb);
  // q and -q are the same rotation; flipping the sign takes the shorter way round.
  if (d < 0) wb = -wb;
  Quaternion r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  // The linear weights do not keep unit length, so the sum is normalised unless it is zero.
  const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  if (length > 0) r = Quaternion{r.x / length, r.y / length, r.z / length, r.w / length};
  ghost->current_rotation = r;
}

void race_step_ghosts() {
  // Uses the absolute race time, so playback follows the race clock when it is set back.
  for (GhostCar* ghost : ghost_list) ghost_playback(ghost, race_state.race_time);
}
