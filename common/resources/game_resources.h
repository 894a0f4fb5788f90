#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/microstl/micro_vector.h"
#include "common/texture/texture_cache.h"

// The game data read at launch (or, for the race HUD's, by the first race) and shared by the race,
// the editor, the garage and the menus.
// The collision table (common/resources/collision_table.h), the vegetation groups
// (common/resources/vegetation_groups.h) and the themes (common/resources/theme.h) are filled here
// too. Main (GL) thread only.

struct Font;
struct SpriteAtlas;
class PicturesDecodedAhead;

// Track area sizes in area cells of 400 world units: size i is area_widths[i] x area_heights[i].
extern MicroVector<uint32_t> area_widths;
extern MicroVector<uint32_t> area_heights;

extern Font* font_40;
extern Font* font_60_numbers;
extern Font* font_100_numbers;
extern SpriteAtlas* hud_atlas;
extern SpriteAtlas* controls_atlas;
extern TextureInfo hud_atlas_texture;
extern TextureInfo controls_atlas_texture;
extern TextureInfo timer_textures[3];
// GL texture names.
extern uint32_t rough_mask_texture;
extern uint32_t decal_mask_texture;
extern uint32_t skybox_texture;
extern uint32_t blob_texture;

// Texture descriptions the resource list names for the launch textures.
struct LaunchTextureDescs {
  std::string rough_mask;
  std::string skybox;
  std::string blob_texture;
};

// Loads the area sizes, the masks, skybox and blob textures, the collision table of
// "collision_physics.json" and the resource list of "resources.json". Needs the GL context (it makes
// textures). Call once; broken bundle data stops the program with a message naming the file and key.
void res_load_game_resources();

// Loads the race HUD's fonts, sprite atlases (with their textures) and countdown digits, once: the
// HUD and the touch controls ask for them when they are made, so that the launch does not decode
// pictures the menus never show. Needs the GL context.
void res_load_hud_resources();

// Starts decoding the HUD's pictures on a worker thread, for res_load_hud_resources to take while the
// result is held; null when the HUD resources are already loaded.
std::unique_ptr<PicturesDecodedAhead> res_decode_hud_pictures_ahead();

// The resource list without GL: area sizes, vegetation groups with their patterns, and the themes it
// names (appended to theme_list). Returns the texture descriptions it names. A group id outside 1 to 3, a
// group given twice, more than 25 names or a name of 6 characters or more stops the program with a
// message, as does anything of the wrong kind.
LaunchTextureDescs res_load_resource_list(const char* file_name);

// Whether width x height is one of the track area sizes of the resource list.
bool res_is_area_size_offered(uint32_t width, uint32_t height);
