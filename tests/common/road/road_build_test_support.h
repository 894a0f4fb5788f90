#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "common/microstl/micro_hash_set.h"
#include "common/resources/theme.h"
#include "common/road/road.h"
#include "common/road/road_build.h"
#include "common/texture/texture_cache.h"

// The points as the engine's list.
inline MicroVector<Vec2> points_of(std::initializer_list<Vec2> list) {
  MicroVector<Vec2> points;
  for (Vec2 p : list) points.append(p);
  return points;
}

// Surface names of BuildTheme and the texture names their entries get.
inline constexpr int32_t kAsphaltTexture = 901;
inline constexpr int32_t kGravelTexture = 902;
inline constexpr int32_t kKerbTexture = 903;
inline constexpr int32_t kGrassTexture = 904;
inline constexpr int32_t kSandTexture = 905;

// A current theme with road surfaces "asphalt" and "gravel", the border "kerb" and the ground
// surfaces "grass" and "sand". Their textures are put in the texture cache beforehand, so builds need
// no GL context. The previous current theme is restored at the end.
class BuildTheme {
 public:
  BuildTheme() : previous_(current_theme) {
    add(theme_.road_surfaces, "asphalt", kAsphaltTexture);
    add(theme_.road_surfaces, "gravel", kGravelTexture);
    add(theme_.road_borders, "kerb", kKerbTexture);
    add(theme_.surfaces, "grass", kGrassTexture);
    add(theme_.surfaces, "sand", kSandTexture);
    std::strcpy(theme_.name, "test");
    current_theme = &theme_;
  }
  ~BuildTheme() { current_theme = previous_; }
  BuildTheme(const BuildTheme&) = delete;
  BuildTheme& operator=(const BuildTheme&) = delete;

  Theme& theme() { return theme_; }

 private:
  template <typename Entry>
  static void add(MicroVector<Entry>& entries, const char* name, int32_t texture) {
    Entry entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    std::snprintf(entry.texture, sizeof entry.texture, "build-test-%s.jpg", name);
    texture_cache.insert_or_assign(entry.texture, TextureInfo{GLuint(texture), 4, 4, 0});
    entries.append(entry);
  }

  Theme theme_;
  Theme* previous_;
};

// Gives every segment the five names.
inline void set_all_names(Road* road, const char* type, const char* border, const char* side) {
  for (RoadSegment& s : road->segments) {
    road_copy_name(s.road_type, type);
    road_copy_name(s.left_border, border);
    road_copy_name(s.right_border, border);
    road_copy_name(s.left_side, side);
    road_copy_name(s.right_side, side);
  }
}

// Builds the rows given.
inline void build_rows(Road* road, std::initializer_list<int32_t> rows) {
  MicroHashSet set;
  for (int32_t row : rows) set.insert(row);
  road_build_geometry(road, set);
}

// Builds every row of the road.
inline void build_all(Road* road) {
  MicroHashSet set;
  for (uint32_t i = 0; i < road->segments.size; ++i) set.insert(int32_t(i));
  road_build_geometry(road, set);
}
