/*
 * Builds the solids of a model, and picks the paints of its picture, from nothing but a file name.
 * model_shape tries the names that carry no theme prefix first, then strips the prefix and hands
 * the rest to tree, sign or scenery, which falls through to misc. They add solids to the caller's
 * ShapeBuilder, each with a slot number. object_look fills four materials in that same slot order,
 * so a slot changed here needs the matching word in kLooks. The builder's frame is shared state:
 * code that moves it puts it back at the origin before returning.
 */
#include "tools/theme_content/models.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

namespace {

// Cylinders are built along z; set_frame takes this quarter turn to lay them on their side.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// Material slots of an object's picture.
enum Slot { kMain = 0, kSecond = 1, kThird = 2, kDetail = 3 };

// Cuts at the last dot, so "forest_barn.png" gives "forest_barn", and a name without a dot comes
// back whole. The result is a view into the caller's text and must not outlive it.
std::string_view base_name(std::string_view file_name) {
  size_t dot = file_name.rfind('.');
  return dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
}

// The name without its theme's prefix, and which theme it was (0 forest, 1 winter, 2 outback, -1 none).
std::string_view strip_theme(std::string_view name, int* theme) {
  const std::string_view prefixes[3] = {"forest_", "winter_", "outback_"};
  for (int i = 0; i < 3; ++i) {
    if (name.starts_with(prefixes[i])) {
      *theme = i;
      // "forest_tree1_trunk" leaves here as "tree1_trunk" with theme 0.
      return name.substr(prefixes[i].size());
    }
  }
  *theme = -1;
  return name;
}

// Half the span of each start gate variant ("start8" to "start16"), as the gate ends are placed.
float gate_half_width(int road_width) {
  constexpr float kHalf[9] = {5.5f, 5.9f, 6.5f, 7.2f, 7.8f, 8.5f, 9.2f, 9.8f, 10.5f};
  // The table starts at width 8, so 12 reads entry 4, which is 7.8. Widths outside 8 to 16 would
  // read past the table; model_shape checks the range before it calls.
  return kHalf[road_width - 8];
}

// A banner over the road on two legs: x along the road, y across it. The legs reach the ground, so
// the gate's height range (which spans the race's gate trigger) covers the cars passing under it.
void gate(ShapeBuilder* b, float half) {
  for (float y : {-half, half}) b->box({-0.1f, y - 0.1f, 0.0f}, {0.1f, y + 0.1f, 4.3f}, kSecond);
  b->box({-0.12f, -half, 4.3f}, {0.12f, half, 5.3f}, kMain);
  b->box({-0.18f, -half, 5.3f}, {0.18f, half, 5.5f}, kSecond);
}

// The cross-arm of an electric pole along x, with an insulator under each of the four points the
// track editor hangs wires on (x -1, -0.5, 0.5 and 1 at y -0.2281, 8.0869 up).
void wire_arm(ShapeBuilder* b) {
  b->box({-1.15f, -0.3f, 7.89f}, {1.15f, -0.16f, 7.99f}, kSecond);
  // An insulator runs from 7.99, the top of the arm, to 8.09, so a wire hung at 8.0869 meets its
  // tip.
  for (float x : {-1.0f, -0.5f, 0.5f, 1.0f})
    b->cylinder({x, -0.2281f, 7.99f}, 0.05f, 0.035f, 0.1f, 6, kThird);
}

// A fence 80 long along x from 0, as the area border repeats it every 80 units.
void border_fence(ShapeBuilder* b) {
  // Eleven posts stand at x 0, 8 and so on up to 80, so the last shares its place with the first
  // post of the next repeat and the rails never end in the air.
  for (int i = 0; i <= 10; ++i) b->cylinder({8.0f * i, 0, 0}, 0.14f, 0.12f, 1.5f, 6, kSecond);
  b->box({0, -0.06f, 0.55f}, {80, 0.06f, 0.75f}, kMain);
  b->box({0, -0.06f, 1.05f}, {80, 0.06f, 1.25f}, kMain);
}

// Trunk and foliage of the three trees and the bush of each theme.
bool tree(ShapeBuilder* b, int theme, std::string_view kind, bool foliage) {
  // The digit is the fifth character, so "tree2" gives 2. The bush takes 0, which selects its own
  // branch below.
  int number = kind == "bush1" ? 0 : kind[4] - '0';
  uint32_t seed = static_cast<uint32_t>(theme * 10 + number);
  // Trunk and foliage are separate model files, so both calls must reach the same height from
  // theme and number alone for the two to fit: 3.5 for the forest's tree 2, 5.5 for the outback's.
  float trunk_height = theme == 2 ? 3.5f + number : 2.5f + 0.5f * number;
  if (!foliage) {
    // The trunk goes 1 higher than trunk_height to end inside the foliage. The forest's tree 3 has
    // a trunk up to 5.0, while the lowest point of its main clump is nominally at 4.6.
    b->cylinder({0, 0, 0}, 0.28f, 0.16f, trunk_height + 1.0f, 7, kMain);
    return true;
  }
  if (number == 0) {  // a low bush
    b->ellipsoid({0, 0, 0.7f}, {1.3f, 1.2f, 0.8f}, 0.15f, seed, kSecond);
    b->ellipsoid({0.6f, 0.3f, 0.9f}, {0.8f, 0.8f, 0.7f}, 0.15f, seed + 1, kThird);
    return true;
  }
  // The winter trees are all conifers, and so are the forest's trees 1 and 2; the forest's tree 3
  // and the outback trees go on to the broad crowns.
  bool conifer = theme == 1 || (theme == 0 && number < 3);
  if (conifer) {
    float height = 6.0f + number * 1.5f;
    // Three cones, each starting below the tip of the one under it so that no trunk shows between
    // them. For the forest's tree 1 (height 7.5, trunk_height 3) they span 1.8 to 5.55, 3.45 to
    // 6.6 and 5.1 to 7.65, with radii 2.4, 1.8 and 1.2.
    for (int tier = 0; tier < 3; ++tier) {
      float z = trunk_height * 0.6f + tier * height * 0.22f;
      float radius = (2.2f + 0.2f * number) * (1.0f - 0.25f * tier);
      b->cylinder({0, 0, z}, radius, 0, height * (0.5f - 0.08f * tier), 9, tier == 1 ? kThird : kSecond);
    }
    return true;
  }
  // Broad crowns of clumps: the forest's leafy tree and the outback's eucalypts.
  float crown = trunk_height + 1.2f;
  // Squashes the clumps to 0.6 of their height for the outback, which gives flat, spreading
  // crowns.
  float flat = theme == 2 ? 0.6f : 1.0f;
  b->ellipsoid({0, 0, crown + 1.2f}, {2.4f, 2.2f, 1.8f * flat}, 0.2f, seed, kSecond);
  b->ellipsoid({1.2f, 0.6f, crown + 0.6f}, {1.5f, 1.4f, 1.2f * flat}, 0.2f, seed + 1, kThird);
  b->ellipsoid({-1.0f, -0.8f, crown + 0.8f}, {1.4f, 1.5f, 1.2f * flat}, 0.2f, seed + 2, kSecond);
  return true;
}

// The walls are centred on the origin and the roof starts at their top, reaching 0.4 past them on
// all four sides.
void house(ShapeBuilder* b, float length, float width, float wall, float rise) {
  b->box({-length / 2, -width / 2, 0}, {length / 2, width / 2, wall}, kMain);
  b->gable_roof(-length / 2 - 0.4f, -width / 2 - 0.4f, length / 2 + 0.4f, width / 2 + 0.4f, wall, rise,
                kSecond);
  // The door is a slab 0.1 thick set halfway into the +x wall, so its face stands 0.05 proud and
  // does not share a plane with the wall.
  b->box({length / 2 - 0.05f, -0.6f, 0}, {length / 2 + 0.05f, 0.6f, 2.1f}, kThird);  // the door
}

// A vehicle along x: body, cab, four wheels with their axles along y.
void vehicle(ShapeBuilder* b, float length, float width, float body_height, float cab_length, float wheel) {
  // Wheel centres sit one radius up, so the tyres touch the ground, and the body's underside at
  // 0.8 of the radius covers their upper part. A tractor with wheel 0.7 has its underside at 0.56
  // and its wheel tops at 1.4.
  float bottom = wheel * 0.8f;
  b->box({-length / 2, -width / 2, bottom}, {length / 2, width / 2, bottom + body_height}, kMain);
  float cab_front = length / 2 - 0.3f;
  b->box({cab_front - cab_length, -width / 2 + 0.1f, bottom + body_height},
         {cab_front, width / 2 - 0.1f, bottom + body_height + 1.1f}, kThird);
  for (float x : {-length / 2 + wheel + 0.2f, length / 2 - wheel - 0.3f}) {
    for (float side : {-1.0f, 1.0f}) {
      // The two quarter turns point the cylinder's axis along y; starting it at -0.2 centres the
      // 0.4 wide wheel on the frame.
      b->set_frame({x, side * (width / 2 - 0.1f), wheel}, kHalfPi, kHalfPi);
      b->cylinder({0, 0, -0.2f}, wheel, wheel, 0.4f, 10, kSecond);
    }
  }
  // Later solids would otherwise be placed relative to the last wheel.
  b->set_frame({0, 0, 0});
}

// A board on a pole. The picture's arrow runs along the board's u edge; a viewer of either face sees
// it point right when the v edge runs up and left when it runs down (the back face mirrors the
// picture). Boards without an arrow face +x the right way up; arrows face -x.
enum class Arrow { kNone, kLeft, kRight };

// The three boards cover the same area, y -0.5 to 0.5 and z 1.0 to 1.8; the corner and the edge
// directions alone decide the facing and how the picture lies. At x 0.06 the board just clears the
// pole's radius of 0.05.
void sign(ShapeBuilder* b, Arrow arrow) {
  b->cylinder({0, 0, 0}, 0.05f, 0.05f, 1.6f, 6, kSecond);
  if (arrow == Arrow::kLeft) {
    b->panel({0.06f, -0.5f, 1.8f}, {0, 1.0f, 0}, {0, 0, -0.8f}, kMain);
  } else if (arrow == Arrow::kRight) {
    b->panel({0.06f, 0.5f, 1.0f}, {0, -1.0f, 0}, {0, 0, 0.8f}, kMain);
  } else {
    b->panel({0.06f, -0.5f, 1.0f}, {0, 1.0f, 0}, {0, 0, 0.8f}, kMain);
  }
}

// The small props, and the end of the chain of names: a kind not listed here returns false before
// any solid is added.
bool misc(ShapeBuilder* b, std::string_view kind, uint32_t seed) {
  if (kind == "haybale") {
    // Lifts the axis by the radius, 0.65, so that the bale lying along x rests on the ground.
    b->set_frame({0, 0, 0.65f}, 0, kHalfPi);
    b->cylinder({0, 0, -0.7f}, 0.65f, 0.65f, 1.4f, 12, kMain);
    b->set_frame({0, 0, 0});
  } else if (kind == "fence" || kind == "snow_fence") {
    for (float x : {-2.0f, 0.0f, 2.0f}) b->cylinder({x, 0, 0}, 0.08f, 0.08f, 1.3f, 6, kSecond);
    b->box({-2.1f, -0.04f, 0.3f}, {2.1f, 0.04f, 1.2f}, kMain);
  } else if (kind == "rock" || kind == "boulder") {
    b->ellipsoid({0, 0, 0.5f}, {1.4f, 1.1f, 0.9f}, 0.25f, seed, kMain);
  } else if (kind == "log_pile") {
    for (int i = 0; i < 6; ++i) {
      // Logs 0 to 2 form the bottom row at y -0.5, 0 and 0.5, logs 3 and 4 the middle one at -0.25
      // and 0.25, and log 5 the top. Rows rise by 0.43, about 0.5 times the sine of 60 degrees, so
      // logs of radius 0.25 rest in the hollows below them.
      int row = i < 3 ? 0 : (i < 5 ? 1 : 2);
      float y = (i < 3 ? i - 1.0f : (i < 5 ? i - 3.5f : 0.0f)) * 0.5f;
      b->set_frame({0, y, 0.25f + row * 0.43f}, 0, kHalfPi);
      b->cylinder({0, 0, -1.8f}, 0.25f, 0.25f, 3.6f, 8, kMain);
    }
    b->set_frame({0, 0, 0});
  } else if (kind == "electric_pole") {
    b->cylinder({0, 0, 0}, 0.17f, 0.12f, 9.0f, 8, kMain);
    wire_arm(b);
  } else if (kind == "snowman") {
    b->ellipsoid({0, 0, 0.55f}, {0.6f, 0.6f, 0.55f}, 0.03f, seed, kMain);
    b->ellipsoid({0, 0, 1.35f}, {0.42f, 0.42f, 0.4f}, 0.03f, seed, kMain);
    b->ellipsoid({0, 0, 1.95f}, {0.3f, 0.3f, 0.28f}, 0.03f, seed, kMain);
    // The nose is a cone along +x that starts at the surface of the head, whose radius is 0.3.
    b->set_frame({0.3f, 0, 1.95f}, 0, kHalfPi);
    b->cylinder({0, 0, 0}, 0.05f, 0, 0.3f, 6, kThird);
    b->set_frame({0, 0, 0});
    // The hat starts at 2.18, a little under the head's top at 2.23, so no gap shows.
    b->cylinder({0, 0, 2.18f}, 0.22f, 0.22f, 0.35f, 8, kSecond);
  } else if (kind == "termite_mound") {
    b->cylinder({0, 0, 0}, 1.1f, 0.2f, 2.6f, 9, kMain);
    b->ellipsoid({0.3f, 0.2f, 0.6f}, {0.7f, 0.6f, 0.9f}, 0.2f, seed, kMain);
  } else if (kind == "cattle_grid") {
    // Bars 0.1 wide every 0.34 leave gaps of 0.24; the last ends at 1.94, inside the side rails'
    // 2.0.
    for (int i = 0; i < 12; ++i)
      b->box({-1.9f + i * 0.34f, -3.0f, 0}, {-1.8f + i * 0.34f, 3.0f, 0.15f}, kMain);
    b->box({-2.0f, -3.2f, 0}, {2.0f, -3.0f, 0.3f}, kSecond);
    b->box({-2.0f, 3.0f, 0}, {2.0f, 3.2f, 0.3f}, kSecond);
  } else if (kind == "oil_drum") {
    b->cylinder({0, 0, 0}, 0.3f, 0.3f, 0.9f, 10, kMain);
  } else {
    return false;
  }
  return true;
}

// Buildings and vehicles come first and other kinds pass on to misc. The seed matters only there,
// for the uneven surface of the ellipsoids.
bool scenery(ShapeBuilder* b, std::string_view kind, uint32_t seed) {
  if (kind == "barn") {
    house(b, 12, 8, 4.5f, 3.5f);
  } else if (kind == "cottage" || kind == "chalet") {
    house(b, 9, 7, 3.2f, 3.0f);
    b->box({-2.5f, 1.5f, 5.0f}, {-1.7f, 2.3f, 6.8f}, kDetail);  // chimney
  } else if (kind == "shed" || kind == "woodshed" || kind == "cabin") {
    house(b, 5, 4, 2.6f, 1.5f);
  } else if (kind == "homestead") {
    house(b, 14, 9, 3.2f, 1.8f);
    // The veranda roof begins at y -4.5, the face of the 9 wide house, and its outer edge rests on
    // posts that end at its underside, 2.6.
    b->box({-7.0f, -6.5f, 2.6f}, {7.0f, -4.5f, 2.75f}, kSecond);  // the veranda roof
    for (float x : {-6.5f, 0.0f, 6.5f}) b->box({x - 0.1f, -6.4f, 0}, {x + 0.1f, -6.2f, 2.6f}, kThird);
  } else if (kind == "water_tank") {
    for (float x : {-1.2f, 1.2f}) {
      for (float y : {-1.2f, 1.2f}) b->box({x - 0.1f, y - 0.1f, 0}, {x + 0.1f, y + 0.1f, 3.0f}, kThird);
    }
    b->cylinder({0, 0, 3.0f}, 1.8f, 1.8f, 2.4f, 14, kMain);
    b->cylinder({0, 0, 5.4f}, 1.8f, 0.2f, 0.5f, 14, kSecond);
  } else if (kind == "windmill") {
    b->cylinder({0, 0, 0}, 1.4f, 0.25f, 9.0f, 4, kMain);
    // The hub reaches from x 0.4 to 0.9, so the blades at x 0.75 cut through it. The frame goes
    // back to the origin first because the blade panels are given in model coordinates.
    b->set_frame({0.4f, 0, 9.0f}, 0, kHalfPi);
    b->cylinder({0, 0, 0}, 0.3f, 0.3f, 0.5f, 8, kSecond);
    b->set_frame({0, 0, 0});
    for (int blade = 0; blade < 6; ++blade) {
      float a = blade * std::numbers::pi_v<float> / 3;
      // A blade's long edge points outward at angle a and its short edge is that direction turned
      // by a quarter: blade 0 runs 2.6 along y and 0.5 up z.
      b->panel({0.75f, 0, 9.0f}, {0, 2.6f * std::cos(a), 2.6f * std::sin(a)},
               {0, -0.5f * std::sin(a), 0.5f * std::cos(a)}, kSecond);
    }
  } else if (kind == "tractor") {
    vehicle(b, 4.0f, 2.0f, 1.0f, 1.4f, 0.7f);
  } else if (kind == "wreck" || kind == "ute_wreck") {
    vehicle(b, 4.4f, 1.8f, 0.8f, 1.8f, 0.35f);
  } else if (kind == "snowmobile") {
    b->box({-1.4f, -0.5f, 0.15f}, {1.2f, 0.5f, 0.8f}, kMain);
    b->box({-0.8f, -0.3f, 0.8f}, {0.2f, 0.3f, 1.0f}, kThird);
    for (float y : {-0.5f, 0.5f}) b->box({0.8f, y - 0.1f, 0}, {1.8f, y + 0.1f, 0.1f}, kSecond);
  } else if (kind == "snowplough" || kind == "road_train") {
    float length = kind == "road_train" ? 16.0f : 7.0f;
    vehicle(b, length, 2.5f, 1.6f, 2.2f, 0.55f);
    // Moves the frame 0.4 ahead of the nose without turning it. The panel is 3.0 wide against the
    // body's 2.5 and leans forward by 0.4 over its height of 1.1.
    b->set_frame({length / 2 + 0.4f, 0, 0.2f}, 0, 0);
    b->panel({0, -1.5f, 0}, {0, 3.0f, 0}, {0.4f, 0, 1.1f}, kDetail);  // the plough or bull bar
    b->set_frame({0, 0, 0});
  } else {
    return misc(b, kind, seed);
  }
  return true;
}

// The words stand in slot order, kMain to kDetail. The name is either a full one with its theme,
// as for trees, or one without it that serves several themes, such as "barn".
struct Look {
  std::string_view name;
  const char* words[4];
};

// clang-format off
const Look kLooks[] = {
  {"gate_start",      {"start", "metal", "metal", "black"}},
  {"gate_finish",     {"finish", "metal", "metal", "black"}},
  {"gate_check",      {"check", "metal", "metal", "black"}},
  {"gate_post",       {"border", "metal", "metal", "black"}},
  {"electric_pole",   {"wood", "black", "metal", "black"}},
  {"bounds_forest",   {"planks", "bark", "wood", "wood"}},
  {"bounds_winter",   {"poles", "poles", "wood", "wood"}},
  {"bounds_outback",  {"rust", "wood", "wood", "wood"}},
  {"forest_tree1",    {"bark", "conifer", "conifer", "bark"}},
  {"forest_tree2",    {"bark", "conifer", "conifer", "bark"}},
  {"forest_tree3",    {"bark", "leaves", "leaves", "bark"}},
  {"forest_bush1",    {"bark", "leaves", "leaves", "bark"}},
  {"winter_tree1",    {"bark", "snowy", "snowy", "bark"}},
  {"winter_tree2",    {"bark", "snowy", "snowy", "bark"}},
  {"winter_tree3",    {"bark", "snowy", "snowy", "bark"}},
  {"winter_bush1",    {"bark", "snowy", "snowy", "bark"}},
  {"outback_tree1",   {"pale", "olive", "olive", "pale"}},
  {"outback_tree2",   {"bark", "olive", "olive", "bark"}},
  {"outback_tree3",   {"pale", "olive", "olive", "pale"}},
  {"outback_bush1",   {"bark", "spinifex", "spinifex", "bark"}},
  {"barn",            {"redwall", "tin", "planks", "wood"}},
  {"cottage",         {"wall", "roof", "planks", "stone"}},
  {"shed",            {"planks", "tin", "wood", "wood"}},
  {"chalet",          {"logwall", "snow", "wood", "stone"}},
  {"cabin",           {"logwall", "snow", "wood", "stone"}},
  {"woodshed",        {"planks", "snow", "wood", "wood"}},
  {"homestead",       {"wall", "tin", "planks", "stone"}},
  {"water_tank",      {"tin", "rust", "wood", "metal"}},
  {"windmill",        {"steel", "white", "rust", "metal"}},
  {"haybale",         {"hay", "hay", "hay", "hay"}},
  {"fence",           {"planks", "wood", "wood", "wood"}},
  {"snow_fence",      {"orange", "wood", "wood", "wood"}},
  {"rock",            {"rock", "rock", "rock", "rock"}},
  {"boulder",         {"rocks", "rocks", "rocks", "rocks"}},
  {"log_pile",        {"bark", "wood", "wood", "wood"}},
  {"snowman",         {"snow", "black", "orange", "black"}},
  {"termite_mound",   {"termite", "termite", "termite", "termite"}},
  {"cattle_grid",     {"steel", "rust", "metal", "metal"}},
  {"oil_drum",        {"blue", "rust", "metal", "metal"}},
  {"sign_left",       {"arrow", "metal", "metal", "metal"}},
  {"sign_right",      {"arrow", "metal", "metal", "metal"}},
  {"sign_danger",     {"danger", "metal", "metal", "metal"}},
  {"sign_km",         {"km", "metal", "metal", "metal"}},
  {"tractor",         {"green", "black", "glass", "yellow"}},
  {"wreck",           {"rust", "black", "rust", "metal"}},
  {"ute_wreck",       {"rust", "black", "rust", "metal"}},
  {"snowmobile",      {"yellow", "black", "black", "metal"}},
  {"snowplough",      {"orange", "black", "glass", "yellow"}},
  {"road_train",      {"white", "black", "glass", "steel"}},
};
// clang-format on

}  // namespace

// On false, nothing has been added to the builder. The order of the tests matters, since names
// without a theme prefix are turned away once strip_theme has run.
bool model_shape(const std::string& file_name, ShapeBuilder* builder) {
  std::string_view name = base_name(file_name);
  int road_width = 0;
  // sscanf returns 1 once it has read a number after "start". The range check protects the table
  // in gate_half_width.
  if (std::sscanf(file_name.c_str(), "start%d.mlz", &road_width) == 1 && road_width >= 8 &&
      road_width <= 16) {
    gate(builder, gate_half_width(road_width));
    return true;
  }
  if (name == "gate_post") {
    builder->cylinder({0, 0, 0}, 0.22f, 0.2f, 5.6f, 8, kMain);
    return true;
  }
  if (name == "electric_pole_handle") {
    wire_arm(builder);
    return true;
  }
  // Here the theme comes last, as in "bounds_winter", so strip_theme would not find it; this test
  // has to come before it.
  if (name.starts_with("bounds_")) {
    border_fence(builder);
    return true;
  }
  int theme = -1;
  std::string_view kind = strip_theme(name, &theme);
  if (theme < 0) return false;
  // "tree1_trunk" splits into "tree1" and "trunk". Kinds such as "water_tank" are split too, but
  // scenery gets them whole.
  size_t underscore = kind.find('_');
  std::string_view first = kind.substr(0, underscore);
  if (first.starts_with("tree") || first == "bush1") {
    std::string_view part = underscore == std::string_view::npos ? "" : kind.substr(underscore + 1);
    // A tree needs one of its two parts named; "forest_tree1" alone is refused.
    if (part != "trunk" && part != "foliage") return false;
    return tree(builder, theme, first, part == "foliage");
  }
  if (kind.starts_with("sign_")) {
    sign(builder, kind == "sign_left" ? Arrow::kLeft : kind == "sign_right" ? Arrow::kRight : Arrow::kNone);
    return true;
  }
  // The seed covers the whole file name, so the rocks of two themes differ in shape, yet each
  // comes out the same on every run.
  return scenery(builder, kind, name_seed(file_name));
}

// Leaves the slots untouched when it returns false. Names with and without the theme are both
// compared, and the first entry that fits wins.
bool object_look(const std::string& file_name, Material (&slots)[4]) {
  std::string_view name = base_name(file_name);
  int theme = -1;
  std::string_view kind = strip_theme(name, &theme);
  for (const Look& look : kLooks) {
    if (look.name != name && look.name != kind) continue;
    // A word missing from the material table does not fail here: material_for gives plain grey for
    // it.
    for (int i = 0; i < 4; ++i) slots[i] = material_for(look.words[i]);
    return true;
  }
  return false;
}
