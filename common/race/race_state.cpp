/*
 * Owns the single RaceState and takes it through its life: prepare, reset, unload, shut down.
 * race_prepare checks the screen, theme and area in turn, copies the race's settings, loads the
 * track and ends with a reset; a failed check goes through refuse, which tells the screen and lets
 * go of it. race_unload_track takes the loaded track apart but keeps the texture and mesh caches,
 * which race_shutdown releases afterwards. The track_loaded flag guards the reset and the unload,
 * so both can be called on an empty race.
 */
#include "common/race/race_state.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

#include "common/gfx/gfx_state.h"
#include "common/ground/ground_grid.h"
#include "common/model/ground_batch.h"
#include "common/model/scenery_object.h"
#include "common/model/shadow_batch.h"
#include "common/physics/collision_dispatcher.h"
#include "common/physics/contact_manifold.h"
#include "common/physics/dynamics_world.h"
#include "common/race/race_cars.h"
#include "common/race/race_ghosts.h"
#include "common/race/race_loop.h"
#include "common/race/race_track_load.h"
#include "common/race_car/race_car.h"
#include "common/race_car_effects/car_dust_and_sound.h"
#include "common/race_physics/race_contacts.h"
#include "common/race_physics/race_world.h"
#include "common/race_scenery/race_movables.h"
#include "common/race_scenery/race_vegetation.h"
#include "common/race_scenery/track_fx.h"
#include "common/race_view/minimap.h"
#include "common/race_view/pause_blur.h"
#include "common/race_view/race_render.h"
#include "common/race_view/race_scene_target.h"
#include "common/resources/game_resources.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/texture/pictures_ahead.h"
#include "common/texture/texture_cache.h"
#include "common/track_document/track_document.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

RaceState race_state;

namespace {

// Stops the preparation: the race stays empty and the screen learns why.
void refuse(const char* reason) {
  LOG("race not prepared: %s", reason);
  race_state.host.call(&RaceHost::racePrepareFailed, std::string(reason));
  // Dropped only after the call above, which still needs it; from here on host calls answer zero.
  race_state.host.reset();
  race_state.track.reset();
}

// Takes the pointer by reference so that the caller's own copy becomes null and a second call does
// nothing.
void free_tree(ObjectTree2D*& tree) {
  if (!tree) return;
  aabb2d_destroy(tree);
  delete tree;
  tree = nullptr;
}

}  // namespace

char* race_format_name48(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, 48, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have, even when it had to cut it. 47
  // characters fit with the terminator; 48 do not. The buffer's size is not passed, so the caller
  // must really provide 48 bytes.
  if (length < 0 || length >= 48) FATAL("model name of %d characters does not fit 48 bytes", length);
  return buffer;
}

void race_prepare(const std::weak_ptr<RaceHost>& host, const std::shared_ptr<const Json>& track) {
  const auto started = std::chrono::steady_clock::now();
  // The old track goes first, while race_state still holds the settings it was loaded with.
  if (race_state.track_loaded) race_unload_track();
  race_state.host = RaceHostRef(host);
  race_state.track = track;
  // Without this check each setting would read as zero and a race would be loaded for nobody. The
  // refusal then reaches only the log.
  if (host.expired()) {
    refuse("the race screen is gone");
    return;
  }
  std::optional<std::string> theme = track_document_theme(*track);
  if (!theme) return refuse("the track has no theme");
  if (!res_set_current_scene(theme->c_str(), race_state.host.call(&RaceHost::daytime),
                             race_state.host.call(&RaceHost::weather))) {
    return refuse("the track's theme is unknown");
  }
  std::optional<TrackArea> area = track_document_area(*track);
  // The test for a missing area comes first, as the call after it reads the area's fields. An
  // empty surface name is passed as null.
  if (!area ||
      !res_set_track_area(area->width, area->height, area->surface.empty() ? nullptr : area->surface.c_str()))
    return refuse("the track's area is refused");

  race_state.paused = 0;
  race_state.frame_clock = 0;
  race_state.warm_up_steps = 0;
  race_state.warm_up_road_views = 0;
  race_state.accumulator = 0;  // no frame time owed from an earlier race
  // Needed before the track load: race_slot_count derives from it how many HUDs the load creates.
  race_state.race_type = race_state.host.call(&RaceHost::getRaceType);
  race_state.speed_challenge = race_state.host.call(&RaceHost::isSpeedChallenge);
  race_state.jump_challenge = race_state.host.call(&RaceHost::isJumpChallenge);
  // The limit is asked for only in such a challenge; otherwise 0 replaces whatever an earlier race
  // left.
  race_state.speed_challenge_max =
      race_state.speed_challenge ? race_state.host.call(&RaceHost::getSpeedChallengeMax) : 0;
  race_state.jump_challenge_max =
      race_state.jump_challenge ? race_state.host.call(&RaceHost::getJumpChallengeMax) : 0;

  // The HUD is made late in the load: its pictures decode beside the track's build.
  const std::unique_ptr<PicturesDecodedAhead> hud_pictures = res_decode_hud_pictures_ahead();
  if (!race_load_track()) return refuse("the track is refused");
  race_set_projections();
  race_car_sound_start(race_state.host.call(&RaceHost::getActiveCar));
  // Has to follow the load, since without a loaded track it sets the state code and returns. The
  // race then rests in state 0, where race_step runs no steps until race_start.
  race_reset();
  race_lay_out_huds();

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  LOG("RACE_PREPARE: %.3fs", seconds);
  // Told last, when cars, opponents and HUDs are in place, so the screen may start the race from
  // here.
  race_state.host.call(&RaceHost::racePrepareCompleted);
  const Road& road = *race_state.roads[0];
  LOG("start %.5f / finish %.5f", static_cast<double>(road.start), static_cast<double>(road.finish));
}

void race_reset() {
  race_state.state_code = RACE_PREPARED;
  if (!race_state.track_loaded) return;
  race_reset_cars();
  race_setup_opponents();
  race_movables_reset();
  // Zero makes the first running step take a replay sample, at race time 0.
  race_state.replay_countdown = 0;
  // Drops a report not yet sent, so a race reset before the end of its frame is not reported.
  race_state.report_slot = -1;
  race_state.race_time = 0;
}

void race_unload_track() {
  if (!race_state.track_loaded) return;
  for (SegmentTree2D* tree : race_state.segment_trees) {
    aabb2d_destroy(tree);
    delete tree;
  }
  race_state.segment_trees.destroy();
  if (race_state.track_fx) track_fx_destroy(race_state.track_fx);
  race_state.track_fx = nullptr;
  if (race_state.minimap) minimap_destroy(race_state.minimap);
  delete race_state.minimap;
  race_state.minimap = nullptr;
  race_free_scene_batches();
  race_free_ghosts();
  race_free_vegetation();
  for (DynamicSceneryObject* object : race_state.movables) {
    // The body leaves the physics before its object is deleted. The activation entries cleared
    // below point to these same objects and must not be used in between.
    if (phys_world) phys_destroy_movable_body(object->body);
    delete object;
  }
  race_state.movables.destroy();
  race_state.activation.entries.clear();
  race_state.activation.near.destroy();
  if (phys_world) {
    // Runs backwards because each removal shortens the list; a forward walk would skip bodies.
    for (int i = phys_world->bodies.size() - 1; i >= 0; --i) phys_world->remove_object(phys_world->bodies[i]);
  }
  free_tree(race_state.movable_tree);
  for (Road* road : race_state.roads) {
    road_destroy(road);
    delete road;
  }
  race_state.roads.destroy();
  // Frees only the groups' lists. The objects belong to placed_objects, deleted next, or to the
  // vegetation tree.
  for (SceneryGroup& group : race_state.scenery_groups) group.objects.destroy();
  race_state.scenery_groups.clear();
  for (SceneryObject* object : race_state.placed_objects) delete object;
  race_state.placed_objects.destroy();
  for (GroundBatch* batch : race_state.ground) {
    model_free_ground_batch(batch);
    delete batch;
  }
  race_state.ground.destroy();
  ground_destroy();
  race_destroy_player_slots();
  race_destroy_huds();
  if (phys_world) phys_shutdown();
  race_state.ground_plane = nullptr;
  // These hooks, the height function and hill_slope_rings are globals outside race_state, so they
  // are put back by hand; otherwise race settings would outlive the race.
  phys_contact_added_callback = nullptr;
  phys_contact_processed_callback = nullptr;
  phys_near_callback_function = phys_near_callback;
  race_contacts_destroy();
  shadow_ground_height = nullptr;
  hill_slope_rings = race_state.saved_hill_slope_rings;
  race_state.track_loaded = false;
  // Nothing of the race that was is left to run, pause or owe time to.
  race_state.state_code = RACE_PREPARED;
  race_state.paused = 0;
  race_state.accumulator = 0;
  race_state.race_time = 0;
  race_state.interpolation = 0;
}

// The screen is let go before the unload, so the teardown can no longer call it. The caches come
// last because the track's objects use their textures and meshes until they are freed.
void race_shutdown() {
  pause_blur_cancel();
  race_scene_target_free();
  race_state.host.reset();
  race_car_sound_stop();
  area_surface_index = -1;
  race_unload_track();
  race_state.track.reset();
  // The textures are deleted one by one while the table still holds their names; once it is
  // destroyed they could not be found.
  for (auto& slot : texture_cache) gfx_delete_texture(slot.value.texture);
  texture_cache.destroy();
  res_release_all_meshes();
}
