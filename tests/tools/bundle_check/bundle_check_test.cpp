/*
 * Tests the bundle checker and the data it guards. The first tests run on the built bundle: the
 * checker must find no fault, the themes must load with their models, and the models must face
 * outwards. The others write small faulty bundles into a temporary folder and compare the
 * checker's messages word for word, so a reworded message needs a change here too. Where a bundle
 * is meant to have a known set of faults the whole list is compared; elsewhere only the faults of
 * interest are looked up.
 */
#include "tools/bundle_check/bundle_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/resources/daytime_config.h"
#include "common/resources/mesh_cache.h"
#include "common/resources/theme.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/theme_fixture.h"

namespace {

// Puts each fault on its own line, so that a failed expectation prints the whole list.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The bundle the build made: every name resolves.
TEST(BundleCheck, BuiltBundleIsWhole) {
  std::vector<std::string> faults = bundle_check(DUSTREK_TEST_BUNDLE_DIR);
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Every theme of the built bundle loads with its models, and every tree's shadow rectangles come out
// finite and around the tree.
TEST(BundleCheck, BuiltThemesLoadWithTheirModels) {
  // Must outlive the loop: themes and meshes are both looked up by bare name in the current
  // bundle.
  ScopedBundle bundle(DUSTREK_TEST_BUNDLE_DIR);
  for (const char* file : {"themes/theme1.json", "themes/theme2.json", "themes/theme3.json"}) {
    ThemePtr theme(res_load_theme(file));
    // Stops the test at a theme that failed to load, since the loops below dereference it.
    ASSERT_TRUE(theme) << file;
    for (const DaytimeConfig& config : theme->daytime_configs) {
      for (uint32_t i = 0; i < config.veg_shadow_rects.size; ++i) {
        const GroundRect& r = config.veg_shadow_rects[i];
        // The comparisons also reject NaN in y, because any comparison with NaN is false.
        EXPECT_TRUE(std::isfinite(r.x0) && std::isfinite(r.x1) && r.x0 < r.x1 && r.y0 < r.y1)
            << file << " " << i;
        EXPECT_LT(r.x0, -1.0f) << file << " " << i;  // the crown's shadow reaches away from the sun
      }
    }
    for (uint32_t i = 0; i < theme->object_table.size; ++i) {
      const ThemeObject& object = *theme->object_table[i];
      // An object may consist of several meshes. Each needs triangles and some height, so a
      // completely flat model fails.
      for (int m = 0; m < object.mesh_count; ++m) {
        const Mesh* mesh = res_get_mesh(object.meshes[m], false);
        EXPECT_GT(mesh->index_count, 0) << object.meshes[m];
        EXPECT_GT(mesh->z_max, mesh->z_min) << object.meshes[m];
      }
    }
    // Empties the mesh cache between themes, while this round's theme is still alive.
    res_release_all_meshes();
  }
}

// Every model of the bundle encloses a positive volume: its triangles face outwards, as back-face
// culling needs. (Collision-only hulls are never drawn but are built the same way.) The garage room's
// floor and walls face into the room and its posters only forwards: they enclose nothing.
TEST(BundleCheck, BuiltModelsFaceOutwards) {
  ScopedBundle bundle(DUSTREK_TEST_BUNDLE_DIR);
  // Left out by name, because open surfaces have no inside whose volume could be measured.
  const std::vector<std::string> surfaces = {"garage_floor.mlz",      "garage_wall_main1.mlz",
                                             "garage_wall_main2.mlz", "garage_wall_side1.mlz",
                                             "garage_wall_side2.mlz", "garage_poster.mlz"};
  int models = 0;
  for (const auto& entry : std::filesystem::directory_iterator(DUSTREK_TEST_BUNDLE_DIR)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".mlz") continue;
    if (std::find(surfaces.begin(), surfaces.end(), name) != surfaces.end()) continue;
    const Mesh* mesh = res_get_mesh(name.c_str(), false);
    // Adds up a · (b × c) over the triangles, which is six times the enclosed volume; only the
    // sign matters. The corners (1,0,0), (0,1,0), (0,0,1) give 1, and swapping two of them gives
    // -1, so a model wound inside out comes out negative. For a closed model the position of the
    // origin makes no difference.
    double volume = 0;
    // Takes whole triangles only: with 7 indices it reads two and ignores the last index.
    for (int32_t i = 0; i + 2 < mesh->index_count; i += 3) {
      const float* a = mesh->vertices[mesh->indices[i]].position;
      const float* b = mesh->vertices[mesh->indices[i + 1]].position;
      const float* c = mesh->vertices[mesh->indices[i + 2]].position;
      volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    EXPECT_GT(volume, 0.0) << name;
    ++models;
  }
  res_release_all_meshes();
  // Without this, a folder with no models would pass, as the loop would check nothing.
  EXPECT_GT(models, 80);
}

// The theme for the fault list below. Its planted faults: "cil" stops at start12.mlz while "start"
// goes on to start16.mlz, there is no "check" entry, and "cobbles" takes its edges from "dirt",
// which is a road surface. "asphalt" is the sound counterpart, since "mud" is a ground surface.
// The meshes come both as a plain name and as a list.
const char kTheme[] = R"({
  "name": "t",
  "bridge_border": "bridge.png|RUV|L",
  "tree_objects": [{"name": "tree1", "mesh_foliage": "tree1.mlz"}],
  "misc_objects": [{"name": "rock", "mesh": "rock.mlz"}, {"name": "sign", "mesh": ["sign.mlz"]}],
  "daytime": {"day": {"veg_shadows_texture": "shadows.png|L", "veg_shadows_uv": "shadows.json"}},
  "start": {"mesh": ["start8.mlz", "start9.mlz", "start10.mlz", "start11.mlz", "start12.mlz",
                     "start13.mlz", "start14.mlz", "start15.mlz", "start16.mlz"]},
  "cil": {"mesh": ["start8.mlz", "start9.mlz", "start10.mlz", "start11.mlz", "start12.mlz"]},
  "bounds": {"mesh": "bounds.mlz"}, "podsloupek": {"mesh": "post.mlz"},
  "surfaces": [{"name": "grass"}, {"name": "mud"}],
  "road_surfaces": [{"name": "asphalt", "auto_rough": "mud"}, {"name": "cobbles", "auto_rough": "dirt"},
                    {"name": "dirt"}]
})";

// Has the shadows 0 to 8 of tree1; number 9 is left out on purpose and is expected as a fault.
const char kShadows[] = R"({"width": 64, "height": 64, "nodes": {
  "tree1_shadow0.png": [0, 0, 8, 8], "tree1_shadow1.png": [0, 0, 8, 8], "tree1_shadow2.png": [0, 0, 8, 8],
  "tree1_shadow3.png": [0, 0, 8, 8], "tree1_shadow4.png": [0, 0, 8, 8], "tree1_shadow5.png": [0, 0, 8, 8],
  "tree1_shadow6.png": [0, 0, 8, 8], "tree1_shadow7.png": [0, 0, 8, 8], "tree1_shadow8.png": [0, 0, 8, 8]}})";

// A small bundle with one fault of each kind; each is reported once, by the file that holds it.
TEST(BundleCheck, ReportsEachUnresolvedName) {
  TempBundle bundle;
  // An empty list, because a bundle without this file gets a fault of its own.
  bundle.write("ui_images.json", R"({"images": []})");
  // Only the part before the bar is a file name: "sky.plz|L" is reported as "sky.plz". The group's
  // "bush1" is not among the theme's trees, and that fault is expected under the theme's name, not
  // under this one.
  bundle.write("resources.json",
               R"({"themes": ["theme.json"], "skybox": "sky.plz|L",
                   "vegetation_groups": [{"id": 1, "objects": ["tree1", "bush1"]}]})");
  bundle.write("theme.json", kTheme);
  bundle.write("shadows.json", kShadows);
  // Here the keys are the model names: rock.mlz is written below, gone.mlz is not.
  bundle.write("collision_physics.json", R"({"rock.mlz": {}, "gone.mlz": {}})");
  // Covers rock.mlz only, which leaves the theme's sign.mlz without a camera.
  bundle.write("editor-thumbs.json", R"({"rock.mlz": {"distance": 5}})");
  // "sprite.png" is a frame inside the atlas, so no fault is expected although no such file is
  // written.
  bundle.write("atlas.json", R"({"meta": {"image": "atlas.png"}, "frames": [{"filename": "sprite.png"}]})");
  bundle.write("broken.json", "{");
  // Flags are named by the country code in lower case and come in two sizes. DE gets both, FI
  // lacks the @2x one, and "xx", which is not listed here, has only the @2x one; the missing
  // halves are expected as faults.
  bundle.write("countries.json", R"({"DE": "Germany", "FI": "Finland"})");
  // Everything the bundle should have, less the planted gaps. A name added to the checker's
  // requirements must be added here, or its fault to the expected list.
  for (const char* file : {"bridge.png",
                           "de.png",
                           "de@2x.png",
                           "fi.png",
                           "xx@2x.png",
                           "tree1.mlz",
                           "rock.mlz",
                           "sign.mlz",
                           "shadows.png",
                           "atlas.png",
                           "start8.mlz",
                           "start9.mlz",
                           "start10.mlz",
                           "start11.mlz",
                           "start12.mlz",
                           "start13.mlz",
                           "start14.mlz",
                           "start15.mlz",
                           "start16.mlz",
                           "bounds.mlz",
                           "post.mlz",
                           "editor_road_point.png",
                           "editor_object_rotation_gizmo.png",
                           "editor_road_point_selected.png",
                           "editor_object_selection_glow.png",
                           "editor_direction_arrow.png",
                           "track_preview_icon_start_white.png",
                           "track_preview_icon_finish_grey.png"}) {
    // One byte will do, as none of the expected faults concerns what a picture or model contains.
    bundle.write(file, std::string("x"));
  }

  std::vector<std::string> faults = bundle_check(bundle.dir());
  std::vector<std::string> expected = {
      "broken.json: not a JSON object",
      "collision_physics.json: names \"gone.mlz\", not in the bundle",
      "resources.json: names \"sky.plz\", not in the bundle",
      "theme.json: no tree \"bush1\" for the vegetation groups",
      "shadows.json: no sprite \"tree1_shadow9.png\" for theme.json",
      "editor-thumbs.json: no camera for \"sign.mlz\" of theme.json",
      "theme.json: \"cil\" lacks the gate model \"start13.mlz\"",
      "theme.json: no \"check\" model for the track editor",
      "theme.json: road surface \"cobbles\" gives its edges \"dirt\", not a ground surface",
      "no \"transition_bg.jpg\" for the track editor",
      "no \"electric_pole_handle.mlz\" for the track editor",
      "no \"editor_road_point_draw.png\" for the track editor",
      "no \"track_preview_icon_finish_white.png\" for the track editor",
      "no \"track_preview_icon_start_grey.png\" for the track editor",
      "countries.json: no flag \"fi@2x.png\"",
      "countries.json: no flag \"xx.png\"",
  };
  // Sorting both lists makes the order of the checks irrelevant, while an extra, missing or
  // repeated fault still fails the comparison.
  std::sort(faults.begin(), faults.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(faults, expected);
}

}  // namespace

namespace {

// Matches a whole message, not a part of one. It suits bundles that lack much else, where other
// faults may stand beside the one looked for.
bool has_fault(const std::vector<std::string>& faults, const std::string& text) {
  return std::find(faults.begin(), faults.end(), text) != faults.end();
}

TEST(BundleCheck, RequiresTheListOfUiPicturesAndEveryPictureItNames) {
  TempBundle bundle;
  std::vector<std::string> faults = bundle_check(bundle.dir());
  EXPECT_TRUE(has_fault(faults, "no \"ui_images.json\", the list of the UI's pictures")) << joined(faults);

  // "dot" gives no format and is looked for as .png, "haze" asks for .jpg. Both need an @2x
  // picture as well, and only dot's is left unwritten.
  bundle.write("ui_images.json", R"({"images": [
    {"name": "dot", "draw": "glyph", "size": [4, 4], "shapes": [{"circle": [2, 2, 2], "fill": "#ffffff"}]},
    {"name": "haze", "draw": "background", "format": "jpg", "size": [4, 4], "stops": [[0, "#000000"]]}]})");
  bundle.write("dot.png", "a picture");
  bundle.write("haze.jpg", "a picture");
  bundle.write("haze@2x.jpg", "a picture");
  faults = bundle_check(bundle.dir());
  EXPECT_TRUE(has_fault(faults, "ui_images.json: names \"dot@2x.png\", not in the bundle")) << joined(faults);
  // The pictures that are present must not be mentioned in any fault, whatever its wording.
  for (const std::string& fault : faults) {
    EXPECT_EQ(fault.find("haze"), std::string::npos) << fault;
    EXPECT_EQ(fault.find("\"dot.png\""), std::string::npos) << fault;
  }

  // Replaces the list with an entry that has no "size", to see a malformed entry reported under
  // its picture's name.
  bundle.write("ui_images.json", R"({"images": [{"name": "dot", "draw": "glyph"}]})");
  faults = bundle_check(bundle.dir());
  EXPECT_TRUE(has_fault(faults, "ui_images.json: dot: \"size\" is not a list of 2 numbers"))
      << joined(faults);
}

TEST(BundleCheck, TheGarageFindsEveryKeyItReadsTheThemeItLightsWithAndEachPaintsThumbnail) {
  TempBundle bundle;
  bundle.write("resources.json", R"({"themes": ["t.json"]})");
  // The garage looks for a theme by its "name", so one called "theme2" leaves "theme1" missing.
  bundle.write("t.json", R"({"name": "theme2"})");
  // Car A is complete but for its shadow's name, which has 49 characters with the extension, over
  // the limit of 47. Car B has gaps throughout; its "front_flare" has two numbers instead of three
  // and is expected to count as missing.
  bundle.write("fleet.json", R"({"cars": {
    "A": {"model": {"body": {"mesh": "b.mlz"}, "windows": {"mesh": "w.mlz"}, "wheel": {"mesh": "h.mlz"},
          "brakes": {"mesh": "l.mlz", "garage_on": "on.png"}, "front_flare": [1, 2, 3], "rear_flare": [1, 2, 3],
          "garage_body_specular": "s.plz", "garage_wheel_specular": "s.plz",
          "garage_shadow": "a_name_of_forty_eight_characters_for_a_shadow.plz",
          "paint": {"default": {"garage_texture": "p.plz", "thumbnail": "a_default"}}}},
    "B": {"model": {"interior": {"mesh": "i.mlz"}, "windows": "w.mlz", "wheel": "h.mlz", "brakes": {"mesh": "l.mlz"},
          "front_flare": [1, 2], "paint": {"works": {"thumbnail": "b_works"}}}}}})");
  // The long shadow name is written too, so its length is the only thing wrong with it. Of the
  // thumbnail of B only the plain size exists.
  for (const char* file :
       {"b.mlz", "w.mlz", "h.mlz", "l.mlz", "on.png", "s.plz", "p.plz", "i.mlz", "a_default.png",
        "a_default@2x.png", "b_works.png", "a_name_of_forty_eight_characters_for_a_shadow.plz"}) {
    bundle.write(file, std::string("x"));
  }
  const std::vector<std::string> faults = bundle_check(bundle.dir());
  // Looked up one by one, since this bundle also lacks things that have nothing to do with the
  // garage, such as the list of UI pictures.
  for (const char* expected : {
           "resources.json: no theme \"theme1\" for the garage",
           "fleet.json: car A: \"garage_shadow\" \"a_name_of_forty_eight_characters_for_a_shadow.plz\" is "
           "longer "
           "than a cached texture's 47 characters",
           "fleet.json: car B: no \"brakes\" → \"garage_on\" for the garage",
           "fleet.json: car B: no \"garage_shadow\" for the garage",
           "fleet.json: car B: no \"interior\" → \"texture\" for the garage",
           "fleet.json: car B: no \"headlight\" → \"mesh\" for the garage",
           "fleet.json: car B: no \"cage\" for the garage",
           "fleet.json: car B: no \"front_flare\" for the garage",
           "fleet.json: car B: no \"rear_flare\" for the garage",
           "fleet.json: car B paint works: no \"garage_texture\"",
           "fleet.json: car B paint works: names \"b_works@2x.png\", not in the bundle",
       }) {
    EXPECT_TRUE(has_fault(faults, expected)) << expected << "\n" << joined(faults);
  }
  // Car A has no interior, headlight or cage either, yet must not be told that anything is
  // missing. Its one expected fault reads "car A:" followed by the key, so this search does not
  // hit it.
  for (const std::string& fault : faults) EXPECT_EQ(fault.find("car A: no"), std::string::npos) << fault;
}

}  // namespace
