/*
 * Builds the extra meshes and pictures that the garage shows with the fleet's cars. The fleet file
 * is first reduced to a list of distinct bodies, each with its lamp place, and that list drives
 * both the mesh and the picture functions. Meshes are made of boxes and bars sized from the body
 * style, with x to the right, y forward and z up. They take their colours by paint region, so a
 * region used in a mesh and the colour given to it in the matching picture have to be changed
 * together.
 */
#include "tools/garage_content/garage_car_content.h"

#include <cmath>
#include <fstream>
#include <string>

#include "platform/base/json.h"
#include "tools/car_content/car_bodies.h"
#include "tools/car_content/car_mesh.h"
#include "tools/car_content/paint_atlas.h"

namespace {

// Half extents: a headlight unit is 0.26 wide and 0.13 high, and its glass, grown by 0.015 on each
// side, 0.29 by 0.16.
constexpr float kHeadlightHalfWidth = 0.13f;
constexpr float kHeadlightHalfHeight = 0.065f;

// A style named "coupe" and the part "cage" give "car_coupe_cage.mlz".
std::string part_file(const BodyStyle& style, const char* part) {
  return "car_" + std::string(style.name) + "_" + part + ".mlz";
}

// Seats, dashboard, steering wheel and floor inside the cabin, in the interior picture's regions.
MeshSource interior(const BodyStyle& s) {
  CarMesh m(0, paint_projection(s));
  const float inner = s.half_width - 0.1f;
  const float floor = s.ride + 0.06f;
  // Without a closed roof the floor reaches 0.1 further back than the roof's rear edge.
  const float rear = s.cabin == Cabin::Closed ? s.roof_rear_y : s.roof_rear_y - 0.1f;
  m.box({-inner, rear, s.ride + 0.02f}, {inner, s.cowl_y, floor}, PaintRegion::Under);
  // The seats stand 0.05 behind the middle of the roof.
  const float seat_y = 0.5f * (s.roof_front_y + s.roof_rear_y) - 0.05f;
  // Each cushion is 0.44 wide, so the pair leaves a gap of 0.28 between x = -0.14 and 0.14.
  for (float x : {-0.36f, 0.36f}) {
    m.box({x - 0.22f, seat_y - 0.25f, floor}, {x + 0.22f, seat_y + 0.25f, floor + 0.22f}, PaintRegion::Front);
    m.tilted_box({x, seat_y - 0.3f, floor + 0.55f}, {0.22f, 0.06f, 0.34f}, -0.2f, PaintRegion::Front);
  }
  const float dash_y = s.cowl_y - 0.05f;
  m.box({-inner, dash_y - 0.3f, s.belt - 0.2f}, {inner, dash_y, s.belt + 0.02f}, PaintRegion::Trim);
  // The steering wheel before the left seat, turned towards the driver.
  const V3 hub = {-0.36f, dash_y - 0.42f, s.belt + 0.02f};
  // These are the straight pieces that make up the rim; the loop draws no bars from the rim to the
  // hub.
  const int spokes = 10;
  for (int i = 0; i < spokes; ++i) {
    const float a0 = 6.2831853f * static_cast<float>(i) / spokes,
                a1 = 6.2831853f * static_cast<float>(i + 1) / spokes;
    // The 0.06 in y leans the wheel: where the sine is 1, the top of the rim lies 0.06 further
    // forward than the hub, and the bottom as much behind it. Each piece ends at the angle where
    // the next begins, which closes the rim.
    const V3 p0 = hub + V3{0.17f * std::cos(a0), 0.06f * std::sin(a0), 0.17f * std::sin(a0)};
    const V3 p1 = hub + V3{0.17f * std::cos(a1), 0.06f * std::sin(a1), 0.17f * std::sin(a1)};
    m.bar(p0, p1, 0.015f, PaintRegion::Tyre);
  }
  // The column starts 0.12 behind the dashboard's rear face and runs 0.25 forward, so it ends 0.13
  // inside the dashboard, where its end is hidden.
  m.bar(hub, hub + V3{0, 0.25f, -0.12f}, 0.02f, PaintRegion::Tyre);
  return m.source(false, false);
}

// The roll cage: main hoop behind the seats, hoops along the pillars, bars between them.
MeshSource cage(const BodyStyle& s) {
  CarMesh m(0, paint_projection(s));
  // An open cabin has no roof panel to stay under, so its cage reaches the full roof height;
  // otherwise it stops 0.07 below.
  const float low = s.ride + 0.08f, top = (s.cabin == Cabin::Open ? s.roof : s.roof - 0.07f);
  const float side = s.half_width - 0.14f, top_side = s.roof_half_width - 0.1f;
  const float hoop_y = s.roof_rear_y + 0.1f, front_y = s.roof_front_y - 0.05f;
  const float r = 0.022f;
  // One pass for each side, mirrored by the sign of k. The front leg is in two pieces because it
  // bends at the waist line: upright to the belt, then leaning in and back to the roof corner.
  for (float k : {-1.0f, 1.0f}) {
    m.bar({k * side, hoop_y, low}, {k * top_side, hoop_y, top}, r, PaintRegion::Glass);
    m.bar({k * side, s.cowl_y - 0.15f, low}, {k * side, s.cowl_y - 0.15f, s.belt}, r, PaintRegion::Glass);
    m.bar({k * side, s.cowl_y - 0.15f, s.belt}, {k * top_side, front_y, top}, r, PaintRegion::Glass);
    m.bar({k * top_side, front_y, top}, {k * top_side, hoop_y, top}, r, PaintRegion::Glass);
    m.bar({k * side, hoop_y, s.belt}, {k * side, s.cowl_y - 0.15f, s.belt}, r, PaintRegion::Glass);
  }
  m.bar({-top_side, hoop_y, top}, {top_side, hoop_y, top}, r, PaintRegion::Glass);
  // A single diagonal braces the main hoop, from the left foot to the right top corner.
  m.bar({-side, hoop_y, low}, {top_side, hoop_y, top}, r, PaintRegion::Glass);
  return m.source(false, false);
}

// Door handles on both flanks below the waist line, over the door's middle.
MeshSource handles(const BodyStyle& s) {
  CarMesh m(0, paint_projection(s));
  const float y = body_landmarks(s).door_y;
  const float x = s.half_width + s.flare * 0.3f;
  for (float k : {-1.0f, 1.0f}) {
    // The box needs its lower x first, which is the inner face on the right and the outer face on
    // the left. Either way the handle sinks 0.01 into the flank and stands out 0.02: with x = 0.9
    // the boxes span 0.89 to 0.92 and -0.92 to -0.89.
    const float x0 = k > 0 ? x - 0.01f : -x - 0.02f;
    m.box({x0, y - 0.09f, s.belt - 0.12f}, {x0 + 0.03f, y + 0.09f, s.belt - 0.08f}, PaintRegion::Trim);
  }
  return m.source(false, false);
}

// The headlight units just before the nose at the lamp places, and their glass before them.
MeshSource headlight(const BodyStyle& s, const LampPlace& lamp, bool glass) {
  CarMesh m(0, paint_projection(s));
  // The glass begins at 0.03, exactly where the unit ends, so the two meshes touch without
  // overlapping. The unit itself starts 0.004 ahead of the lamp place.
  const float y0 = lamp.y + (glass ? 0.03f : 0.004f), y1 = lamp.y + (glass ? 0.045f : 0.03f);
  const float grow = glass ? 0.015f : 0;
  // The lamp place is that of the right lamp; k = -1 mirrors it, and both sides go into one mesh.
  for (float k : {-1.0f, 1.0f}) {
    m.box({k * lamp.x - kHeadlightHalfWidth - grow, y0, lamp.z - kHeadlightHalfHeight - grow},
          {k * lamp.x + kHeadlightHalfWidth + grow, y1, lamp.z + kHeadlightHalfHeight + grow},
          glass ? PaintRegion::Glass : PaintRegion::Front);
  }
  return m.source(false, false);
}

// A picture laid out as the paint pictures are, each region in one colour.
struct RegionColor {
  // The paint rectangles don't overlap, so the order of a list of different regions makes no
  // difference.
  PaintRegion region;
  Rgb color;
};

// Regions that aren't listed keep the base colour. fill takes fractions of the picture, so pixels
// are divided by its size: the Front region starts at pixel 256, is 128 wide and becomes 0.5 to
// 0.75.
GaragePicture atlas_picture(Rgb base, std::initializer_list<RegionColor> regions) {
  GaragePicture p(kPaintSize, kPaintSize);
  p.fill(0, 0, 1, 1, base);
  const float size = static_cast<float>(kPaintSize);
  for (const RegionColor& r : regions) {
    const PaintRect rect = paint_rect(r.region);
    p.fill(static_cast<float>(rect.x) / size, static_cast<float>(rect.y) / size,
           static_cast<float>(rect.x + rect.w) / size, static_cast<float>(rect.y + rect.h) / size, r.color);
  }
  return p;
}

Rgb grey(float v) { return {v, v, v}; }

// The soft floor shadow the garage draws 7 m long and 4 m wide under the car: the body's plan
// darkens the middle.
GaragePicture shadow_picture(const BodyStyle& s) {
  GaragePicture p(256, 128);
  p.fill(0, 0, 1, 1, {0, 0, 0});
  // The picture starts as fully transparent black, and soft_box then adds the shadow in the
  // middle.
  p.fill_alpha(0);
  // The picture's width stands for 7 m and its height for 4 m. The length is halved here, but
  // half_width is already a half: a body 4.2 m long gives 0.3, which spans 0.2 to 0.8 before the
  // small trims below.
  const float half_length = (s.front_y - s.rear_y) / 7 / 2, half_width = (s.half_width + s.flare) / 4;
  p.soft_box(0.5f - half_length + 0.02f, 0.5f - half_width + 0.03f, 0.5f + half_length - 0.02f,
             0.5f + half_width - 0.03f, 20, 0.8f);
  return p;
}

}  // namespace

// Adds to the list without clearing it, and bodies already in it count as known. A file that can't
// be opened or parsed gives a discarded value, which fails the object test. After a failure the
// bodies found so far remain in the list.
bool garage_fleet_bodies(const std::string& fleet_path, std::vector<GarageBody>* bodies, std::string* error) {
  std::ifstream in(fleet_path);
  const nlohmann::json fleet = nlohmann::json::parse(in, nullptr, false);
  if (!fleet.is_object() || !fleet.contains("cars")) {
    *error = fleet_path + ": not a fleet";
    return false;
  }
  for (const auto& [key, car] : fleet["cars"].items()) {
    const nlohmann::json& model = car["model"];
    const std::string body = model["body"]["mesh"].get<std::string>();
    // Cuts "car_" from the front and "_body.mlz" from the end by length, so mesh names must have
    // that form: "car_coupe_body.mlz" has 18 characters, and the 18 - 4 - 9 = 5 from position 4
    // are "coupe".
    const std::string name = body.substr(4, body.size() - 4 - std::string("_body.mlz").size());
    const BodyStyle* style = find_body_style(name);
    if (!style) {
      *error = "car " + key + ": no body \"" + name + "\"";
      return false;
    }
    // Bodies are compared by the style's address. When several cars share a body, the first one in
    // the fleet sets its lamp place and the lamps of the others aren't read.
    bool known = false;
    for (const GarageBody& b : *bodies) known = known || b.style == style;
    if (known) continue;
    // The flare's height counts from the chassis' rest height, the body's from the ground.
    const nlohmann::json& lamp = model["front_flare"];
    // With a z_pos of -0.45, a lamp at 0.2 comes out 0.65 above the ground.
    const float z_pos = model["dimensions"]["z_pos"].get<float>();
    bodies->push_back({style, {lamp[0].get<float>(), lamp[1].get<float>(), lamp[2].get<float>() - z_pos}});
  }
  return true;
}

// One shadow for each body; the other pictures are made once and shared by all cars.
std::vector<NamedPicture> garage_car_pictures(const std::vector<GarageBody>& bodies) {
  std::vector<NamedPicture> pictures;
  for (const GarageBody& body : bodies) {
    pictures.push_back(
        {"car_" + std::string(body.style->name) + "_garage_shadow.plz", shadow_picture(*body.style), true});
  }
  // Highlights: strong on paint and glass, weak on plastic, none on tyres and the underside.
  pictures.push_back({"car_paint_specular.plz",
                      atlas_picture(grey(0.9f), {{PaintRegion::Glass, grey(1)},
                                                 {PaintRegion::Trim, grey(0.25f)},
                                                 {PaintRegion::Tyre, grey(0.03f)},
                                                 {PaintRegion::Under, grey(0)},
                                                 {PaintRegion::Rim, grey(0.7f)}}),
                      false});
  pictures.push_back(
      {"car_wheel_specular.plz",
       atlas_picture(grey(0.2f), {{PaintRegion::Rim, grey(0.9f)}, {PaintRegion::Tyre, grey(0.06f)}}), false});
  // The interior: seat fabric (front region), dark dashboard (trim), black floor and steering
  // wheel, a light grey roll cage (glass region).
  GaragePicture interior = atlas_picture(grey(0.2f), {{PaintRegion::Front, {0.45f, 0.08f, 0.07f}},
                                                      {PaintRegion::Trim, grey(0.16f)},
                                                      {PaintRegion::Under, grey(0.06f)},
                                                      {PaintRegion::Tyre, grey(0.04f)},
                                                      {PaintRegion::Glass, {0.78f, 0.8f, 0.82f}}});
  // The stripes go on after the region colours, or the fill of the seat region would cover them.
  // They stay inside that region's rectangle.
  const PaintRect seat = paint_rect(PaintRegion::Front);
  interior.lines(static_cast<float>(seat.x) / kPaintSize, static_cast<float>(seat.y) / kPaintSize,
                 static_cast<float>(seat.x + seat.w) / kPaintSize,
                 static_cast<float>(seat.y + seat.h) / kPaintSize, 8, 2, {0.12f, 0.03f, 0.03f}, false);
  // The local picture hides the mesh function of the same name in this scope, and it is empty for
  // further use once moved.
  pictures.push_back({"car_interior.plz", std::move(interior), false});
  // The headlight's lens and reflector: near white, a little warm.
  pictures.push_back({"car_headlight.plz", atlas_picture({0.95f, 0.95f, 0.88f}, {}), false});
  // With no regions listed the whole picture has one colour, so the handles look the same
  // whichever region their mesh uses.
  pictures.push_back({"car_handles_grey.plz", atlas_picture(grey(0.55f), {}), false});
  return pictures;
}

// Gives five meshes for each body. The headlight function is called twice with the same lamp
// place, which keeps the unit and its glass aligned.
std::vector<NamedMesh> garage_car_meshes(const std::vector<GarageBody>& bodies) {
  std::vector<NamedMesh> meshes;
  for (const GarageBody& body : bodies) {
    const BodyStyle& s = *body.style;
    meshes.push_back({part_file(s, "interior"), interior(s)});
    meshes.push_back({part_file(s, "cage"), cage(s)});
    meshes.push_back({part_file(s, "handles"), handles(s)});
    meshes.push_back({part_file(s, "headlight"), headlight(s, body.front_lamp, false)});
    meshes.push_back({part_file(s, "headlight_glass"), headlight(s, body.front_lamp, true)});
  }
  return meshes;
}
