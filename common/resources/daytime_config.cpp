/*
 * Fills a theme's daytime configuration from JSON and picks the values in use afterwards. The
 * block readers nest like the structs: read_rain calls read_fog, which calls read_light. If the
 * daytime names a shadow texture, two parallel tables are built with one entry per tree and
 * heading bin, one from the sprite atlas and one measured from the tree meshes. The accessors at
 * the end choose the configuration by current_daytime and the block by current_weather, both
 * within current_theme.
 */
#include "common/resources/daytime_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/gfx/shader_programs.h"
#include "common/mesh/mesh.h"
#include "common/resources/bundle_json.h"
#include "common/resources/daytime.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "common/utils/device.h"
#include "platform/base/log.h"

namespace {

// Both shadow tables, the sprite names and the 36-degree step in widen_shadow_rects depend on this
// count.
constexpr int kShadowHeadingBins = 10;

// Beyond this the drop count is no rain anyone asked for; below it the quad budget decides.
constexpr int32_t kRainDropHardLimit = 16384;

void read_rgb(const BundleJsonValue& value, float out[4]) {
  value.copy_numbers(out, 3);
  out[3] = 0.0f;
}

// Leaves headlights to the callers, because the dry and rain blocks must have the key while the
// fog block may omit it.
void read_light(const BundleJsonValue& block, LightBlock* light, const char* translucency_key) {
  light->translucency = block[translucency_key].number();
  read_rgb(block["ambient"], light->ambient);
  read_rgb(block["diffuse"], light->diffuse);
}

void read_fog(const BundleJsonValue& block, FogBlock* fog) {
  read_light(block, fog, "blobs_translucency");
  read_rgb(block["color"], fog->fog_color);
  fog->fog_near = block["near"].number();
  fog->fog_far = block["far"].number();
}

int32_t read_num_drops(const BundleJsonValue& value) {
  int32_t drops = value.integer();
  // The fixed limit is tested first, then the quad budget: 16385 drops stop here, while 16384 pass
  // and count as 65536 against max_vbo_quads.
  if (drops > kRainDropHardLimit) {
    LOG("%s", value.where().c_str());
    FATAL("num_drops nesmi byt vetsi nez %d!", kRainDropHardLimit);
  }
  // Four vertices a drop, counted in 64 bits so that no negative count wraps into the budget.
  const int64_t quads = 4 * static_cast<int64_t>(drops);
  if (drops < 0 || quads > max_vbo_quads) {
    LOG("%s", value.where().c_str());
    FATAL(
        "pro konfiguraci \"fog_rain\" s num_drops=%d je nutne zvysit max_vbo_quads (gfx) alespon na %lld "
        "(resp. hodnota by mela byt beze zbytku delitelna 16)!",
        drops, static_cast<long long>(quads));
  }
  return drops;
}

void read_rain(const BundleJsonValue& block, RainBlock* rain) {
  read_fog(block, rain);
  rain->headlights = block["headlights"].integer();
  res_parse_color(block["rain_color"], rain->rain_color);
  rain->num_drops = read_num_drops(block["num_drops"]);
  read_rgb(block["wind_velocity"], rain->wind_velocity);
  rain->min_speed = block["min_speed"].number();
  rain->max_speed = block["max_speed"].number();
  rain->drop_xsize = block["drop_xsize"].number();
  rain->drop_ysize = block["drop_ysize"].number();
  rain->min_mass = block["min_mass"].number();
  rain->max_mass = block["max_mass"].number();
  // Absent means 0, and values outside the range are pulled in rather than refused: 1.5 becomes 1.
  rain->road_wetness = std::clamp(block.number_or("road_wetness", 0.0f), 0.0f, 1.0f);
}

// The shadow sprite of each tree and heading bin in the atlas file the value names.
void read_shadow_uvs(DaytimeConfig* config, const Theme& theme, const BundleJsonValue& atlas_name) {
  BundleJsonFile atlas(atlas_name.text().c_str());
  BundleJsonValue root = atlas.root();
  BundleJsonValue width = root["width"];
  BundleJsonValue height = root["height"];
  const float w = width.number();
  const float h = height.number();
  // Both sizes are divisors below. The negated comparison would also catch a NaN, which "w <= 0"
  // would let through.
  if (!(w > 0.0f)) width.fail("must be above 0");
  if (!(h > 0.0f)) height.fail("must be above 0");
  BundleJsonValue nodes = root["nodes"];
  config->veg_shadow_uvs.reserve_exact(kShadowHeadingBins * theme.tree_objects.size);
  char sprite[128];
  for (const ThemeObject& tree : theme.tree_objects) {
    for (int bin = 0; bin < kShadowHeadingBins; ++bin) {
      float rect[4];  // x, y, width, height in pixels
      // For a tree named "oak", bin 3 looks up "oak_shadow3.png". A sprite missing from the atlas
      // stops the program.
      nodes[res_format_buffer128(sprite, "%s_shadow%d.png", tree.name, bin)].copy_numbers(rect, 4);
      // Pixels become fractions of the atlas, and the size becomes the far corner. In a 256 x 128
      // atlas the rectangle 64, 0, 32, 32 gives 0.25, 0, 0.375, 0.25.
      config->veg_shadow_uvs.append(
          {rect[0] / w, rect[1] / h, (rect[0] + rect[2]) / w, (rect[1] + rect[3]) / h});
    }
  }
}

// Widens the ten rectangles of a tree by the mesh's vertices, each turned by its heading bin and
// pushed away from the sun by its height.
void widen_shadow_rects(GroundRect* rects, const Mesh& mesh, double height_shift) {
  for (int bin = 0; bin < kShadowHeadingBins; ++bin) {
    // Bin 0 leaves the mesh as it is, and bin 5 turns it by 180 degrees.
    const double phi = 36.0 * bin * M_PI / 180.0;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    GroundRect& rect = rects[bin];
    for (int32_t i = 0; i < mesh.vertex_count; ++i) {
      const float* p = mesh.vertices[i].position;
      // The turn comes first and the height shift is then taken off u alone. With a height_shift
      // of 1, a vertex at height 2 lands 2 lower in u, while v does not depend on height.
      const float u = static_cast<float>(p[0] * c - p[1] * s - p[2] * height_shift);
      const float v = static_cast<float>(p[0] * s + p[1] * c);
      rect.x0 = std::min(rect.x0, u);
      rect.y0 = std::min(rect.y0, v);
      rect.x1 = std::max(rect.x1, u);
      rect.y1 = std::max(rect.y1, v);
    }
  }
}

// The trees' shadows on flat ground from their foliage and first mesh. The meshes stay in the cache
// until the theme is loaded.
void measure_shadow_rects(DaytimeConfig* config, const Theme& theme) {
  const double a = config->light_vertical_angle * M_PI / 180.0;
  // The cotangent of the light angle, the shadow's length per unit of height: 1 at 45 degrees,
  // about 1.73 at 30, and negative above 90. The caller has already ruled out angles where the
  // sine is 0.
  const double height_shift = std::cos(a) / std::sin(a);
  const float far = std::numeric_limits<float>::max();
  // Room for all entries is made up front because rects below points into this vector while nine
  // more are appended; a reallocation in between would leave it dangling.
  config->veg_shadow_rects.reserve_exact(kShadowHeadingBins * theme.tree_objects.size);
  for (const ThemeObject& tree : theme.tree_objects) {
    // Starts inside out, with the minimum at the largest float and the maximum at the smallest, so
    // the first vertex replaces all four sides.
    GroundRect* rects = &config->veg_shadow_rects.append({far, far, -far, -far});
    for (int bin = 1; bin < kShadowHeadingBins; ++bin)
      config->veg_shadow_rects.append({far, far, -far, -far});
    // Foliage and first mesh widen the same ten rectangles, so each ends up enclosing both. An
    // empty foliage name means there is none.
    if (tree.mesh_foliage[0])
      widen_shadow_rects(rects, *res_get_mesh(tree.mesh_foliage, false), height_shift);
    if (tree.mesh_count > 0) widen_shadow_rects(rects, *res_get_mesh(tree.meshes[0], false), height_shift);
  }
}

}  // namespace

void res_load_daytime_config(DaytimeConfig* config, const Theme& theme, const BundleJsonValue& value) {
  // Emptied before anything else, so the early return below leaves no entries from a previous
  // load.
  config->veg_shadow_uvs.destroy();
  config->veg_shadow_rects.destroy();
  config->light_vertical_angle = value.number_or("light_vertical_angle", 0.0f);
  // The sun's direction and the shadow rectangles divide by the sine of this angle.
  float angle = config->light_vertical_angle;
  // An absent key falls back to 0 and therefore stops here too. NaN fails the comparison and stops
  // as well.
  if (!(angle > 0.0f && angle < 180.0f)) {
    FATAL("%s: \"light_vertical_angle\" %g must lie strictly between 0 and 180 degrees",
          value.where().c_str(), static_cast<double>(angle));
  }

  BundleJsonValue dry = value["dry"];
  read_light(dry, &config->dry, "shadow_translucency");
  config->dry.headlights = dry["headlights"].integer();

  BundleJsonValue fog = value["fog"];
  read_fog(fog, &config->fog);
  config->fog.headlights = fog.integer_or("headlights", 0);

  read_rain(value[isAppleTV ? "fog_rain_tv" : "fog_rain"], &config->rain);

  config->veg_shadows_texture[0] = 0;
  // The light, fog and rain values are complete by now; leaving here skips just the vegetation
  // shadows.
  if (!value.has("veg_shadows_texture")) return;
  value["veg_shadows_texture"].copy_text(config->veg_shadows_texture);
  read_shadow_uvs(config, theme, value["veg_shadows_uv"]);
  measure_shadow_rects(config, theme);
}

const DaytimeConfig& res_current_daytime_config() {
  if (!current_theme) FATAL("no current theme");
  if (current_daytime < 1 || current_daytime > 3) FATAL("daytime %d is not 1, 2 or 3", current_daytime);
  // Daytimes count from 1 and the array from 0, so night (3) reads element 2.
  return current_theme->daytime_configs[current_daytime - 1];
}

const LightBlock& res_current_light_block() {
  const FogBlock* fog = res_current_fog_block();
  // Both branches yield a reference into the theme's configuration, with a fog or rain block seen
  // as its LightBlock base. Nothing is copied, so the result must not outlive the theme.
  return fog ? *fog : res_current_daytime_config().dry;
}

const FogBlock* res_current_fog_block() {
  const DaytimeConfig& config = res_current_daytime_config();
  switch (current_weather) {
    case 1:
      return nullptr;
    case 2:
      return &config.rain;
    case 3:
      return &config.fog;
    default:
      FATAL("weather %d is not 1, 2 or 3", current_weather);
  }
}

// Outside rain this returns 0 without looking at the theme or checking the weather's range, unlike
// the functions above.
float res_current_road_wetness() {
  return current_weather == 2 ? res_current_daytime_config().rain.road_wetness : 0.0f;
}
