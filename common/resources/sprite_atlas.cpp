/*
 * Builds a SpriteAtlas from its JSON description. res_load_atlas parses the text, takes the image
 * name and hands the frames one by one to read_frame, which adds a sprite to the map under the
 * frame's name. The small member readers turn a missing or mistyped value into 0 or null, and
 * their callers decide whether that stops the program.
 */
#include "common/resources/sprite_atlas.h"

#include <rapidjson/document.h>

#include <cstring>
#include <string>

#include "common/utils/files.h"
#include "platform/base/log.h"

namespace {

// The object test comes first because FindMember may only be called on an object. This lets
// read_frame pass a null value and get 0.
float number_member(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return 0;
  auto member = object.FindMember(key);
  return member != object.MemberEnd() && member->value.IsNumber()
             ? static_cast<float>(member->value.GetDouble())
             : 0.0f;
}

// A list of [a, b] number pairs, each scaled; anything else stops the program.
void read_points(const rapidjson::Value& list, float scale, MicroVector<Vec2>& out, const char* atlas,
                 const char* frame, const char* key) {
  if (!list.IsArray()) FATAL("%s: frame \"%s\": \"%s\" is not a list of points", atlas, frame, key);
  // The exact size is known, so the list grows once.
  out.reserve_exact(list.Size());
  for (const rapidjson::Value& point : list.GetArray()) {
    if (!point.IsArray() || point.Size() < 2 || !point[0].IsNumber() || !point[1].IsNumber())
      FATAL("%s: frame \"%s\": \"%s\" holds a point that is not two numbers", atlas, frame, key);
    out.append(
        {static_cast<float>(point[0].GetDouble()) * scale, static_cast<float>(point[1].GetDouble()) * scale});
  }
}

// The text belongs to the JSON document and is gone with it, so a caller that keeps it must copy
// it.
const char* string_member(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  auto member = object.FindMember(key);
  return member != object.MemberEnd() && member->value.IsString() ? member->value.GetString() : nullptr;
}

void read_frame(const rapidjson::Value& frame, size_t index, const char* file_name, SpriteAtlas& atlas) {
  const char* name = string_member(frame, "filename");
  if (!name) FATAL("%s: frame %zu has no \"filename\"", file_name, index);
  if (std::strlen(name) >= SPRITE_ATLAS_NAME_BYTES)
    FATAL("%s: frame name \"%s\" is longer than %d characters", file_name, name, SPRITE_ATLAS_NAME_BYTES - 1);

  Sprite sprite;
  auto size = frame.FindMember("spriteSourceSize");
  // A null value used when "spriteSourceSize" is absent, which makes all four numbers below 0.
  const rapidjson::Value none;
  const rapidjson::Value& source = size != frame.MemberEnd() ? size->value : none;
  const char* keys[4] = {"x", "y", "w", "h"};
  // Pixels to points: a "w" of 25 becomes 12.5.
  for (int i = 0; i < 4; ++i) sprite.rect[i] = number_member(source, keys[i]) * 0.5f;

  auto uv = frame.FindMember("uv");
  if (uv == frame.MemberEnd()) FATAL("%s: frame \"%s\" has no \"uv\"", file_name, name);
  // Scale 1 keeps the texture coordinates as written, while the outline below is halved like the
  // rectangle.
  read_points(uv->value, 1.0f, sprite.uv, file_name, name, "uv");
  auto poly = frame.FindMember("poly");
  if (poly != frame.MemberEnd()) read_points(poly->value, 0.5f, sprite.poly, file_name, name, "poly");
  // A frame name that occurs twice keeps the later sprite.
  atlas.sprites.insert_or_assign(name, std::move(sprite));
}

}  // namespace

SpriteAtlas* res_load_atlas(const char* file_name) {
  std::string text = utils_read_bundle_text(file_name);
  // Has to come before Parse, whose default parser recurses for each level of nesting and could
  // exhaust the stack.
  utils_check_bundle_json_depth(text, file_name);
  rapidjson::Document parsed;
  parsed.Parse(text.c_str(), text.size());
  // Read through a const reference: comparing RapidJSON's non-const member iterators is ambiguous in C++20.
  const rapidjson::Document& document = parsed;
  if (document.HasParseError() || !document.IsObject()) FATAL("%s: not a JSON object", file_name);

  auto* atlas = new SpriteAtlas{};
  auto meta = document.FindMember("meta");
  const char* image = meta != document.MemberEnd() ? string_member(meta->value, "image") : nullptr;
  if (!image) FATAL("%s: \"meta\" has no \"image\"", file_name);
  if (std::strlen(image) >= SPRITE_ATLAS_NAME_BYTES)
    FATAL("%s: image name \"%s\" is longer than %d characters", file_name, image,
          SPRITE_ATLAS_NAME_BYTES - 1);
  // Fits with its terminator, thanks to the length check above.
  std::strcpy(atlas->image, image);

  auto frames = document.FindMember("frames");
  // A description without "frames" is accepted and gives an atlas with an image name and no
  // sprites.
  if (frames == document.MemberEnd()) return atlas;
  if (!frames->value.IsArray()) FATAL("%s: \"frames\" is not a list", file_name);
  for (rapidjson::SizeType i = 0; i < frames->value.Size(); ++i) {
    const rapidjson::Value& frame = frames->value[i];
    if (!frame.IsObject()) FATAL("%s: frame %u is not an object", file_name, i);
    read_frame(frame, i, file_name, *atlas);
  }
  return atlas;
}
