// Writes a seed corpus for every fuzz target with the project's own writers:
//   fuzz_seeds <folder>   makes <folder>/<target>/<name> files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/player/player_save.h"
#include "common/mesh/mesh.h"
#include "common/physics/quantized_bvh.h"
#include "common/race/replay.h"
#include "common/resources/mesh_file.h"
#include "common/road/road_json.h"
#include "common/texture/image_file.h"
#include "common/texture/texture_container.h"
#include "common/track_document/scenery_blob.h"
#include "common/track_document/track_document.h"
#include "common/utils/codecs.h"
#include "common/utils/json.h"
#include "common/utils/lz4_pack.h"
#include "platform/audio/audio_wav.h"
#include "platform/foundation/json_store_file.h"
#include "tests/support/mesh_models.h"

namespace {

namespace fs = std::filesystem;

// Set once by main before any seed is made; each path below is built on it, so a generator run
// earlier would write into the working directory.
fs::path root;

// Makes the target's folder on demand and replaces a file of the same name, so a rerun refreshes
// the seeds and leaves other files in the folder alone. Names must therefore differ within one
// target.
void put(const std::string& target, const std::string& name, const void* bytes, size_t size) {
  fs::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary)
      .write(static_cast<const char*>(bytes), std::streamsize(size));
}

// Passes the size along with the data, so text holding a zero byte, such as the selector that
// opens some database and grid seeds, is written whole.
void put(const std::string& target, const std::string& name, const std::string& text) {
  put(target, name, text.data(), text.size());
}

void put(const std::string& target, const std::string& name, const ByteBuffer& bytes) {
  put(target, name, bytes.data, size_t(bytes.length));
}

// A value the writer gives no text for becomes an empty object, so the seed is still valid JSON.
std::string json_text(const Json& value) { return utils_json_to_string(value).value_or("{}"); }

// Builds a road from the points, saves it as JSON and frees it. The number n only picks a variant:
// 2 marks the road secondary, other values leave that field as it was.
Json road_dictionary(const std::vector<Vec2>& shape, int n) {
  Road road;
  for (Vec2 p : shape) road_append_point(&road, p);
  road.start = 0;
  // Read after all points are in, since the finish is the final segment count.
  road.finish = float(road.segments.size);
  road.checkpoints.append(0.5f);
  // Gives neighbouring segments different values: widths run 6, 7, 8 and on, levels 0, 1, 2, 0, so
  // a reader that mixes segments up shows.
  for (uint32_t i = 0; i < road.segments.size; ++i) {
    road.segments[i].width = 6 + int32_t(i);
    road.segments[i].level = int32_t(i % 3);
  }
  if (n == 2) road.secondary = 1;
  Json dictionary = road_save_json(&road);
  road_destroy(&road);
  return dictionary;
}

void road_seeds() {
  const std::vector<std::vector<Vec2>> shapes = {
      {{0, 0}, {40, 0}},
      {{0, 0}, {40, 0}, {60, 30}, {20, 60}, {-10, 30}},
      {{0, 0}, {100, 20}, {50, 80}, {60, -40}, {0, 10}, {120, 120}},
  };
  // Serves both as the file's number and as the variant, so road2.json, the six-point shape, is
  // the secondary road.
  int n = 0;
  for (const auto& shape : shapes) {
    put("road_document", "road" + std::to_string(n) + ".json", json_text(road_dictionary(shape, n)));
    ++n;
  }
}

// Whole documents with their scenery, and scenery blobs by themselves (see the target).
void track_document_seeds() {
  const std::vector<SceneryRecord> records = {
      scenery_record_make("tree1", 10.0f, 20.0f, 0.0f),
      scenery_record_make("electric_pole", -150.0f, 300.5f, 1.5f),
      scenery_record_make("barrel", 55.25f, -7.0f, -3.1f),
  };
  // A copy, so the flag set on its second record leaves the first list as made: one_road.json gets
  // the plain records, blob_three and two_roads.json the flagged ones.
  std::vector<SceneryRecord> faced = records;
  faced[1].flag = 1;
  put("track_document", "blob_empty", scenery_blob_encode({}));
  put("track_document", "blob_three", scenery_blob_encode(faced));
  Json document{{"theme", "desert"},
                {"area", {2, 1, "sand"}},
                {"horiz_light_angle", 30.0},
                {"road", road_dictionary({{0, 0}, {40, 0}, {60, 30}, {20, 60}}, 0)},
                {"decals", ""},
                {"vegetation_coverage", ""}};
  track_document_set_scenery(document, records);
  put("track_document", "one_road.json", json_text(document));
  // Replaces the single road object with an array of two, the second secondary, so the corpus
  // holds both forms of the key.
  document["road"] = {road_dictionary({{0, 0}, {40, 0}}, 0),
                      road_dictionary({{0, 10}, {30, 40}, {80, 0}}, 2)};
  track_document_set_scenery(document, faced);
  put("track_document", "two_roads.json", json_text(document));
}

// Records shaped as the profile writes them, in their stored text.
void player_save_seeds() {
  const Json fresh{{"kGameStateLastChange", 1700000000},
                   {"kGameStateCash", 0},
                   {"kGameStateCoins", 10},
                   {"kGameStateFame", 0},
                   {"kGameStateTokens", 2},
                   {"kGameVersion", "1.0"},
                   {"kGamePlayerId", "A1B2C3"}};
  // Starts from a copy, so the fresh record keeps its zero fame and has no garage, career or
  // sign-in keys.
  Json played = fresh;
  played["kGameStateFame"] = 1200;
  played["signedInPlayerId"] = 4711;
  played["signedInPlayerAuth"] = "auth";
  played["kGameStateActiveCar"] = "rally_1";
  played["kGameStateGarage"] = {{"rally_1", {{"paint", 3}, {"upgrades", {1, 0, 2}}}}};
  played["kGameStateCareer"] = {{"gotFunds", true}, {"tracks", {{"t1", 3}}}};
  played["kGameStateStats"] = {{"races", 12}, {"distance", 1234.5}};
  played["signedInFacebookAlias"] = "Player 1";
  put("player_save", "fresh", player_save_copy_make(fresh, "seeds").text);
  put("player_save", "played", player_save_copy_make(played, "seeds").text);
}

// A run moving 3 along x and 1 along y per sample while turning 0.1 radian. The half-angle sine
// and cosine keep the rotation a unit quaternion: sample 10 is at (40, 30, 1.5), turned by 1
// radian.
MicroVector<ReplaySample> run_of(int count) {
  MicroVector<ReplaySample> samples;
  for (int i = 0; i < count; ++i) {
    float a = 0.1f * float(i);
    samples.append(
        {{10.0f + 3.0f * float(i), 20.0f + float(i), 1.5f}, {0.0f, 0.0f, std::sin(a / 2), std::cos(a / 2)}});
  }
  return samples;
}

void replay_seeds() {
  for (int count : {1, 5, 60}) {
    std::string record = replay_encode(run_of(count));
    put("replay", "run" + std::to_string(count), record);
  }
}

// Writes through the store's own file class instead of put, so it has to make the folder itself
// first.
void store_seeds() {
  const fs::path folder = root / "key_value_store";
  fs::create_directories(folder);
  JsonStoreFile(folder / "settings.json", "seeds")
      .write(Json{{"iTorvandaControlType", 2},
                  {"signedInFacebookAlias", "Player 1"},
                  {"kTorvandaVolume", 0.75},
                  {"tracks", {{"a", {1, 2, 3}}, {"b", Json::object()}}}});
  JsonStoreFile(folder / "cloud.json", "seeds")
      .write(Json{{"cloudCoins", 120}, {"garage", {{"car", "rally_1"}}}});
}

// Four kinds, each in two variants, give cube0 to cube7. One mesh feeds up to three targets under
// the same number; the bvh folder skips the numbers of meshes without a tree.
void mesh_seeds() {
  int n = 0;
  for (MeshKind kind : {0, int(MESH_KIND_CAR_PART), int(MESH_KIND_COLLISION_ONLY), int(MESH_KIND_FOLIAGE)}) {
    for (bool full : {false, true}) {
      Mesh* mesh = test_make_cube_mesh(kind, full);
      const std::string name = "cube" + std::to_string(n++);
      put("mesh_file", name, mesh_file_encode(*mesh));
      put("lz4_pack", name + ".mlz", mesh_file_pack(*mesh));
      if (mesh->bvh) {
        std::vector<uint8_t> tree;
        phys_bvh_write(*mesh->bvh, tree);
        put("bvh", name, tree.data(), tree.size());
      }
      // Comes last because the tree written above is reached through the mesh.
      mesh_destroy(mesh);
    }
  }
}

void texture_seeds() {
  const int32_t w = 8, h = 4;
  std::vector<uint8_t> rgba(size_t(w * h * 4));
  // As 37 is odd, all 128 bytes of the 8 by 4 picture differ; byte 7, for example, is 259 % 256 =
  // 3.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37 % 256);
  for (int format = 0; format < TEXTURE_FORMAT_COUNT; ++format) {
    for (bool mipmaps : {false, true}) {
      ByteBuffer container = texture_container_encode(rgba.data(), w, h, TextureFormat(format), mipmaps);
      const std::string name = "format" + std::to_string(format) + (mipmaps ? "_mips" : "");
      put("texture_container", name, container);
      // One format is enough for the packer's target; it gives two seeds, with and without
      // mipmaps.
      if (format == 0) put("lz4_pack", name + ".plz", utils_lz4_pack(container.data, container.length));
    }
  }
  put("image_file", "gradient.png", image_encode_png(rgba.data(), w, h));
  // Reads just the first four bytes of the same buffer as its one pixel.
  put("image_file", "pixel.png", image_encode_png(rgba.data(), 1, 1));
}

void wav_seeds() {
  AudioSample tone;
  tone.rate = 22050;
  // A step of 0.2 radian makes a wave of about 31 samples, so 200 hold some six waves; the peak of
  // 26000 fits in 16 bits.
  for (int i = 0; i < 200; ++i) tone.frames.push_back(int16_t(26000 * std::sin(0.2f * float(i))));
  put("wav", "tone.wav", audio_wav_encode(tone));
  // Keeps the first three samples, 0, 5165 and 10124, for a very short file at another rate.
  tone.frames.resize(3);
  tone.rate = 44100;
  put("wav", "short.wav", audio_wav_encode(tone));
}

void server_reply_seeds() {
  put("server_reply", "ok", json_text(Json{{"code", 0}, {"message", "OK"}, {"tracks", {{{"id", "t1"}}}}}));
  put("server_reply", "refused", json_text(Json{{"code", 3}, {"message", "Invalid session"}}));
  // Here the code is text instead of a number, to take the reader down its other type's path.
  put("server_reply", "code_text", json_text(Json{{"code", "-1"}, {"leaderboard", Json::array()}}));
}

void database_seeds() {
  Json ghost{{"checkpoints", {1200, 2500}},
             {"replay", Json::parse(replay_encode(run_of(3)))},
             {"car_data", {{"car", 2}, {"paint", 5}}}};
  // The target takes the first byte modulo 2: 0 selects the ghost, 1 the rally. The byte is built
  // by count because a "\0" literal would convert to an empty string.
  put("database_rows", "ghost", std::string(1, '\0') + json_text(ghost));
  put("database_rows", "rally",
      std::string(1, '\1') + json_text(Json{{"tracks", {"t1", "t2"}}, {"laps", 2}}));
}

// Texts of a one-unit area as the ground and vegetation writers pack them: one selector byte (see
// the target), then the base64 of the zlib payload.
void grid_text_seeds() {
  ByteBuffer decals = byte_buffer_make(50 * 50 / 2);
  // Counts the whole capacity as used, so the loop fills each byte that gets packed.
  decals.length = decals.capacity;
  for (int32_t i = 0; i < decals.length; ++i) decals.data[i] = uint8_t(i % 7 == 0 ? 0x21 : 0);
  put("grid_texts", "decals", std::string(1, '\1') + utils_base64_encode(utils_deflate_buffer(decals)));
  ByteBuffer coverage = byte_buffer_make(100 * 100);
  coverage.length = coverage.capacity;
  // Changes value every 100 bytes, cycling 0 to 3: bytes 100 to 199 are 1, and byte 400 is 0
  // again.
  for (int32_t i = 0; i < coverage.length; ++i) coverage.data[i] = uint8_t(i / 100 % 4);
  put("grid_texts", "coverage", std::string(1, '\0') + utils_base64_encode(utils_deflate_buffer(coverage)));
}

// Texts nested a hundred thousand levels deep (as a hostile server's reply was, 600 KB) for every
// target that reads JSON: each reader must refuse them without recursing once per level.
void deep_seeds() {
  constexpr size_t kLevels = 100000;
  // Brackets balance, here and in the objects below, so the text is well-formed JSON and depth
  // alone is the reason to refuse it.
  const std::string arrays = std::string(kLevels, '[') + std::string(kLevels, ']');
  std::string objects;
  for (size_t i = 0; i < kLevels; ++i) objects += "{\"a\":";
  objects += "1" + std::string(kLevels, '}');
  // Nests objects where the other seeds nest arrays, under a key beside an ordinary code.
  put("server_reply", "deep", R"({"code":0,"server_id":7,"x":)" + objects + "}");
  put("player_save", "deep", R"({"kGameStateLastChange":1,"kGameStateStats":)" + arrays + "}");
  put("key_value_store", "deep", R"({"sgs":)" + arrays + "}");
  put("track_document", "deep.json", R"({"road":)" + arrays + "}");
  put("road_document", "deep.json", R"({"points":)" + arrays + "}");
  put("database_rows", "deep_ghost", std::string(1, '\0') + arrays);
  put("replay", "deep", arrays);
}

}  // namespace

int main(int argc, char** argv) {
  // Anything but exactly one argument ends with status 2 before a file is written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  root = argv[1];
  road_seeds();
  track_document_seeds();
  player_save_seeds();
  replay_seeds();
  store_seeds();
  mesh_seeds();
  texture_seeds();
  wav_seeds();
  server_reply_seeds();
  database_seeds();
  grid_text_seeds();
  deep_seeds();
  return 0;
}
