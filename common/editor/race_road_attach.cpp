#include "common/editor/race_road_attach.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "common/editor/editor_state.h"
#include "common/editor/placement_rules.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_queries.h"

namespace {

bool never_attaches(const EditorSceneryObject* object) {
  if (std::strcmp(object->name, "railroad_straight") == 0) return true;
  const Theme& theme = res_require_current_theme("editor object attached");
  const std::optional<uint32_t> index = res_find_theme_object(theme, object->name);
  return index && theme.object_table[*index]->snap_on_railroad;
}

void attach(EditorSceneryObject* object) {
  object->road_param = -1;
  const Road* road = editor_race_road();
  if (!road || never_attaches(object)) return;
  const Vec2 position = {object->position[0], object->position[1]};
  const float t = road_find_nearest_param(*road, position);
  if (t < 0) return;
  const Vec2 centre = road->eval(t);
  if (editor_footprint_distance(object->footprint, centre) >= kEditorAttachDistance) return;
  const Vec2 away = position - centre;
  const float distance = std::sqrt(vec2_dot(away, away));
  object->road_param = t;
  editor_side_offset(object) = vec2_cross(road->tangent(t), away) < 0 ? -distance : distance;
}

}  // namespace

void editor_attach_to_race_road_full(EditorSceneryObject* object) {
  attach(object);
  model_set_object_placement(object);
}
