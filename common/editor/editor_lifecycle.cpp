/*
 * Opens a track document in the editor and tears the whole editor down again, both working on the
 * single global editor_state. Opening goes theme, area, track, and each of these steps can refuse
 * the document. The minimap rectangle and the camera target come last because they are computed
 * from the area and the start gate that the earlier steps leave behind. Closing drops the delegate
 * first, so later notifications find no receiver.
 */
#include "common/editor/editor_lifecycle.h"

#include <optional>

#include "common/editor/editor_camera.h"
#include "common/editor/editor_state.h"
#include "common/editor/object_thumbnails.h"
#include "common/editor/track_load.h"
#include "common/editor/undo_stack.h"
#include "common/gfx/gfx_scene.h"
#include "common/ground/ground_grid.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/resources/track_area.h"
#include "common/road/road_build.h"
#include "common/texture/texture_cache.h"
#include "common/track_document/track_document.h"
#include "common/utils/device.h"
#include "common/vegetation/vegetation_grid.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

constexpr const char* kDefaultTheme = "theme1";
constexpr int32_t kEditorDaytime = 1;  // day
constexpr int32_t kEditorWeather = 1;  // clear
constexpr float kPhoneMargin = 60.0f;
constexpr float kTabletMargin = 100.0f;

// The theme the document names, made current; null when it names one that is not loaded.
Theme* make_theme_current(const Json& document) {
  // A document without a theme falls back to the default, and a missing default is fatal. A theme
  // that is named but not loaded only gives null, so the caller can refuse the document.
  if (!document.is_object() || !document.contains("theme")) {
    LOG("track nema tema -> aktivuji theme1");
    Theme* theme = res_set_current_scene(kDefaultTheme, kEditorDaytime, kEditorWeather);
    if (!theme) FATAL("theme %s is not loaded", kDefaultTheme);
    return theme;
  }
  const std::optional<std::string> name = track_document_theme(document);
  if (!name) return nullptr;
  Theme* theme = res_set_current_scene(name->c_str(), kEditorDaytime, kEditorWeather);
  if (!theme) LOG("editor: no theme \"%s\"", name->c_str());
  return theme;
}

bool set_area(const Json& document) {
  const std::optional<TrackArea> area = track_document_area(document);
  return area && res_set_track_area(area->width, area->height,
                                    area->surface.empty() ? nullptr : area->surface.c_str());
}

void set_minimap_rect(float phone_scale) {
  const Vec2 view = editor_view_size();
  const bool phone = isPhoneLate || isPhoneMid || isPhoneEarly;
  // The scale applies to the phone margin alone: at 1.5 it grows from 60 to 90, while other
  // devices keep 100.
  const float margin = phone ? kPhoneMargin * phone_scale : kTabletMargin;
  editor_minimap_rect(static_cast<float>(area_width) * kAreaCell, static_cast<float>(area_height) * kAreaCell,
                      view.x, view.y, margin, editor_state.minimap_rect);
}

}  // namespace

void editor_minimap_rect(float area_w, float area_h, float view_w, float view_h, float m, float rect[4]) {
  // An area of 200 x 100 in a view of 1000 x 700 with margin 60 gives width 880 and height 440, so
  // the rectangle is {60, 130, 940, 570}.
  if (area_h < area_w) {
    const float width = view_w - 2 * m;
    const float height = width * area_h / area_w;
    rect[0] = m;
    rect[2] = m + width;
    rect[1] = (view_h - height) / 2;
    rect[3] = rect[1] + height;
  } else {
    // A square area lands here too: 100 x 100 in the same 1000 x 700 view gives 580 x 580 and the
    // rectangle {210, 60, 790, 640}.
    const float height = view_h - 2 * m;
    const float width = height * area_w / area_h;
    rect[0] = (view_w - width) / 2;
    rect[2] = rect[0] + width;
    rect[1] = m;
    rect[3] = m + height;
  }
}

bool editor_prepare(const std::weak_ptr<EditorDelegate>& delegate, const Json& document, float phone_scale) {
  editor_state.delegate = delegate;
  if (!make_theme_current(document)) return false;
  gfx_reset_state();
  editor_render_object_thumbnails();
  // A refused area stops the condition early, so the track is loaded only once the area is set.
  if (!set_area(document) || !editor_load_track(document)) {
    LOG("editor: track not opened");
    return false;
  }
  // Pushed before the notification, so the opening document is already on the undo stack when the
  // delegate hears of the track.
  editor_undo_push(document);
  editor_notify(&EditorDelegate::editorDidChangeTrack);
  editor_state.minimap_shown = false;
  editor_state.mode = EDITOR_MODE_ROAD_SHAPE;
  editor_state.camera_distance = kEditorOpeningDistance;
  set_minimap_rect(phone_scale);
  // Relies on the successful load having created the start gate, which is dereferenced here
  // without a test.
  editor_state.camera_target = {editor_state.start_gate->position[0], editor_state.start_gate->position[1]};
  texture_get("transition_bg.jpg", true, false);
  editor_notify(&EditorDelegate::editorPrepareCompleted);
  return true;
}

void editor_destroy() {
  editor_state.delegate.reset();
  editor_clear_track();
  editor_state.objects.destroy();
  editor_state.pending_delete_objects.destroy();
  editor_state.pending_delete_checkpoints.destroy();
  editor_state.area_bound_objects.destroy();
  editor_state.roads.destroy();
  hill_slope_rings = 0;
  vegetation_destroy();
  ground_destroy();
  editor_state.checkpoints.destroy();
  editor_state.visible_segments.destroy();
  editor_state.drawn_points.destroy();
  editor_state.draw_batch.destroy();
  editor_state.dirty_rects.destroy();
  editor_state.power_line_state.destroy();
  area_surface_index = -1;
  editor_undo_release();
  texture_cache_empty();
  res_release_all_meshes();
}
