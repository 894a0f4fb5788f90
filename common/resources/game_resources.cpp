/*
 * Loads what the whole game shares: the collision table, the lists in the resource file, a few
 * single textures and the HUD's fonts and atlases. res_load_game_resources reads the resource list
 * first, because that fills the area, vegetation and theme tables and hands back the texture
 * descriptions loaded next. The HUD part is separate and runs once, with a non-null font_40
 * marking it as done. Its pictures can be decoded ahead by a call made before
 * res_load_hud_resources.
 */
#include "common/resources/game_resources.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/font/font.h"
#include "common/resources/bundle_json.h"
#include "common/resources/collision_table.h"
#include "common/resources/sprite_atlas.h"
#include "common/resources/theme.h"
#include "common/resources/vegetation_groups.h"
#include "common/texture/pictures_ahead.h"
#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "platform/base/log.h"

MicroVector<uint32_t> area_widths;
MicroVector<uint32_t> area_heights;
Font* font_40 = nullptr;
Font* font_60_numbers = nullptr;
Font* font_100_numbers = nullptr;
SpriteAtlas* hud_atlas = nullptr;
SpriteAtlas* controls_atlas = nullptr;
TextureInfo hud_atlas_texture = {};
TextureInfo controls_atlas_texture = {};
TextureInfo timer_textures[3] = {};
uint32_t rough_mask_texture = 0;
uint32_t decal_mask_texture = 0;
uint32_t skybox_texture = 0;
uint32_t blob_texture = 0;

namespace {

// Reallocates to exactly its size, or frees an empty vector.
template <typename T>
void trim_to_size(MicroVector<T>& vector) {
  // Already exact, so the copy can be spared.
  if (vector.size == vector.capacity) return;
  MicroVector<T> trimmed(vector.allocator);
  trimmed.reserve_exact(vector.size);
  for (const T& element : vector) trimmed.append(element);
  vector = std::move(trimmed);
}

// Widths and heights go into two parallel vectors, where the same index means the same pair. A
// pair is appended only after all its checks, so the two stay equally long. Sizes are added to
// what the vectors already hold.
void read_area_sizes(const BundleJsonValue& sizes) {
  for (uint32_t i = 0; i < sizes.size(); ++i) {
    BundleJsonValue pair = sizes.at(i);
    if (pair.size() != 2) pair.fail("must be a pair [width, height]");
    int32_t width = pair.at(0).integer();
    int32_t height = pair.at(1).integer();
    if (width < 1 || height < 1) pair.fail("must hold two positive sizes");
    // A wider area would read a forest cell's tree from the next row of the vegetation pattern.
    if (width > kVegetationPatternRow * 4 / 400)
      pair.fail("is wider than the vegetation pattern (12 area cells)");
    area_widths.append(static_cast<uint32_t>(width));
    area_heights.append(static_cast<uint32_t>(height));
  }
  // Done once all pairs are in, since trimming earlier would force the next append to grow the
  // storage again.
  trim_to_size(area_widths);
  trim_to_size(area_heights);
}

void read_vegetation_group(const BundleJsonValue& value, bool seen[kVegetationGroupCount]) {
  BundleJsonValue id = value["id"];
  // The id, not the position in the file, chooses the slot: id 3 fills vegetation_groups[2]
  // wherever it stands in the list.
  int32_t g = id.integer();
  if (g < 1 || g > kVegetationGroupCount) id.fail("must be a group id from 1 to 3");
  if (seen[g - 1]) id.fail("names a group given before");
  seen[g - 1] = true;
  VegetationGroup& group = vegetation_groups[g - 1];
  group.id = g;
  group.object_count = 0;
  if (value.has("objects")) {
    BundleJsonValue names = value["objects"];
    // Checked before copying because tree_names is a fixed array and each name is written straight
    // into it. Without "objects" the count stays 0.
    if (names.size() > kVegetationMaxNames) names.fail("has more than 25 names");
    for (uint32_t i = 0; i < names.size(); ++i) names.at(i).copy_text(group.tree_names[i]);
    group.object_count = static_cast<int32_t>(names.size());
  }
  res_parse_color(value["editor_color"], group.editor_color);
  value["distribution_file"].copy_text(group.distribution_file);
  // Drops any pattern held from before, so that it cannot stay beside the newly read names and
  // distribution file.
  group.pattern.destroy();
}

void read_vegetation_groups(const BundleJsonValue& groups) {
  bool seen[kVegetationGroupCount] = {};
  for (uint32_t i = 0; i < groups.size(); ++i) read_vegetation_group(groups.at(i), seen);
  // Together with the range and duplicate checks on the ids, this ensures that each group is given
  // exactly once.
  for (int g = 1; g <= kVegetationGroupCount; ++g) {
    if (!seen[g - 1]) groups.fail(("lacks group " + std::to_string(g)).c_str());
  }
}

std::string read_desc(const BundleJsonValue& root, const char* key) {
  // Going through a fixed buffer applies the length limit of texture names: a longer text stops
  // the program in copy_text.
  char desc[kTextureNameBytes];
  root[key].copy_text(desc);
  return desc;
}

SpriteAtlas* load_atlas(const char* file_name, TextureInfo* texture) {
  SpriteAtlas* atlas = res_load_atlas(file_name);
  char desc[kTextureNameBytes];
  // snprintf returns the length the full text would need, so a result equal to the buffer size
  // already means that the end was cut off. An image "a.png" gives "a.png|FQ".
  if (std::snprintf(desc, sizeof desc, "%s|FQ", atlas->image) >= static_cast<int>(sizeof desc)) {
    FATAL("%s: the image name %s is too long", file_name, atlas->image);
  }
  *texture = *texture_get(desc, false, false);
  return atlas;
}

GLuint load_texture(const std::string& desc) { return texture_get(desc.c_str(), false, false)->texture; }

}  // namespace

// The three lists may be absent from the file, but the three texture descriptions must be there.
// They are returned rather than loaded, which leaves creating the textures to the caller.
LaunchTextureDescs res_load_resource_list(const char* file_name) {
  BundleJsonFile file(file_name);
  BundleJsonValue root = file.root();
  if (root.has("area_sizes")) read_area_sizes(root["area_sizes"]);
  if (root.has("vegetation_groups")) read_vegetation_groups(root["vegetation_groups"]);
  if (root.has("themes")) {
    BundleJsonValue themes = root["themes"];
    std::vector<std::string> names;
    for (uint32_t i = 0; i < themes.size(); ++i) {
      char name[kTextureNameBytes];
      themes.at(i).copy_text(name);
      names.emplace_back(name);
    }
    res_load_theme_list(names);
  }
  return {read_desc(root, "rough_mask"), read_desc(root, "skybox"), read_desc(root, "blob_texture")};
}

std::unique_ptr<PicturesDecodedAhead> res_decode_hud_pictures_ahead() {
  // Once the HUD is loaded there is nothing left to decode, and the caller gets null. The names
  // below should match the pictures that res_load_hud_resources goes on to use.
  if (font_40) return nullptr;
  // The pictures of the HUD's fonts and sprite atlases.
  return std::make_unique<PicturesDecodedAhead>(
      std::vector<std::string>{"hud_text_40.png", "hud_numbers_60.png", "hud_numbers_100.png",
                               "hud_sprites_tp.png", "controls_tp.png"});
}

void res_load_hud_resources() {
  // Makes repeated calls harmless: the fonts are allocated with new and kept in globals, so
  // loading again would lose the earlier ones.
  if (font_40) return;
  font_40 = font_load(new Font(), "etelka40.font");
  font_60_numbers = font_load(new Font(), "etelka60_numbers.font");
  font_100_numbers = font_load(new Font(), "etelka100_numbers.font");
  hud_atlas = load_atlas("hud_sprites_tp.json", &hud_atlas_texture);
  controls_atlas = load_atlas("controls_tp.json", &controls_atlas_texture);
  const char* timer_descs[3] = {"timer_1.plz|L", "timer_2.plz|L", "timer_3.plz|L"};
  for (int i = 0; i < 3; ++i) timer_textures[i] = *texture_get(timer_descs[i], false, false);
}

bool res_is_area_size_offered(uint32_t width, uint32_t height) {
  for (uint32_t i = 0; i < area_widths.size; ++i) {
    // Both numbers must match at the same index. With 4 x 6 and 6 x 4 on offer, 4 x 4 is refused
    // although each number occurs.
    if (area_widths[i] == width && area_heights[i] == height) return true;
  }
  return false;
}

void res_load_game_resources() {
  res_load_collision_table("collision_physics.json");
  // Must precede the texture loads, which take their descriptions from it; only the decal mask has
  // a fixed name.
  LaunchTextureDescs descs = res_load_resource_list("resources.json");
  rough_mask_texture = load_texture(descs.rough_mask);
  decal_mask_texture = load_texture("decal_mask.plz");
  skybox_texture = load_texture(descs.skybox);
  blob_texture = load_texture(descs.blob_texture);
  LOG("game resources loaded: %u collision entries, %u themes, %u area sizes", collision_table.count,
      theme_list.size, area_widths.size);
}
