#pragma once

#include <cstdint>

#include "common/microstl/micro_vector.h"
#include "common/resources/theme_object.h"

// The light of one daytime (day, dusk, night) of a theme, read from the theme file's "daytime", with
// one block of light values per weather. current_daytime and current_weather
// (common/resources/daytime.h) choose the configuration and block in use.

// Light under one weather. translucency is the ground shadows' strength: "shadow_translucency" in the
// clear-weather block, "blobs_translucency" in the fog and rain blocks.
struct LightBlock {
  float translucency = 0.0f;
  float ambient[4] = {};  // r, g, b, 0
  float diffuse[4] = {};  // r, g, b, 0
  int32_t headlights = 0;
};

struct FogBlock : LightBlock {
  float fog_color[4] = {};  // r, g, b, 0
  float fog_near = 0.0f;
  float fog_far = 0.0f;
};

struct RainBlock : FogBlock {
  float rain_color[4] = {};
  int32_t num_drops = 0;        // 0 to kMaxRainDrops
  float wind_velocity[4] = {};  // x, y, z, 0
  float min_speed = 0.0f;
  float max_speed = 0.0f;
  float drop_xsize = 0.0f;
  float drop_ysize = 0.0f;
  float min_mass = 0.0f;
  float max_mass = 0.0f;
  float road_wetness = 0.0f;  // 0 (no wet look, as for snow) to 1: how dark and glossy the road gets
};

// Rain drops are drawn as quads from the renderer's shared quad index buffer.
constexpr int32_t kMaxRainDrops = 7000;

struct TextureRect {
  float u0, v0, u1, v1;
};

struct GroundRect {
  float x0, y0, x1, y1;
};

struct DaytimeConfig {
  // The sun's height above the horizon in degrees, strictly between 0 and 180.
  float light_vertical_angle = 0.0f;
  // Entry 10 t + k: tree t of the theme's "tree_objects", heading bin k (0..9, 36 degrees each).
  MicroVector<TextureRect> veg_shadow_uvs;             // in the vegetation-shadow atlas
  char veg_shadows_texture[kThemeFileNameBytes] = {};  // empty: no vegetation shadows, both tables empty
  // The tree's shadow on flat ground, turned by the heading bin, in a frame whose x axis points away
  // from the sun.
  MicroVector<GroundRect> veg_shadow_rects;
  LightBlock dry;
  FogBlock fog;
  RainBlock rain;
};

struct Theme;
class BundleJsonValue;

// Fills one configuration from a daytime object of the theme being loaded, whose "tree_objects"
// must be read already. With vegetation shadows it reads the atlas file named by "veg_shadows_uv"
// and the trees' meshes through the mesh cache (the theme loader releases them). Broken data stops the
// program with a message naming the file and key, also a light angle outside (0, 180) degrees, where the sun
// and shadow maths divide by zero.
void res_load_daytime_config(DaytimeConfig* config, const Theme& theme, const BundleJsonValue& value);

// The configuration of current_daytime in current_theme, and its block for current_weather (clear:
// dry, rain: rain, fog: fog). No current theme, or a daytime or weather outside 1 to 3, stops the
// program.
const DaytimeConfig& res_current_daytime_config();
const LightBlock& res_current_light_block();
// The fog values in use: the rain or fog block, or null in clear weather.
const FogBlock* res_current_fog_block();
// How wet the road is drawn: the rain block's road_wetness in rain, else 0.
float res_current_road_wetness();
