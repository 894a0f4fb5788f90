/*
 * Holds the fleet's paint table and paints the cars' textures from formulas. A look found in the
 * table goes to paint_picture, which walks the rectangles of the paint picture, turns each texel
 * into samples of u and v and asks Painter for the colour there. For the bodywork, Painter turns u
 * and v into a place on the car's box and paints in layers, so a later statement covers an earlier
 * one. Colours stay floats from 0 to 255 until they are written as bytes. The lamps' pictures need
 * neither the table nor a body.
 */
#include "tools/car_content/car_paints.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/car_content/paint_atlas.h"

// clang-format off
const CarPaints kCarPaints[] = {
  // car   number  paints: default, works (a team livery), classic (a heritage scheme)
  {"T1C1", 12, {{"default", {{214, 40, 36},   {245, 245, 240}, {28, 28, 30},    {220, 222, 226}, Livery::Stripes}},
                {"works",   {{245, 245, 240}, {22, 70, 160},   {230, 40, 40},   {112, 114, 120},    Livery::Sweep}},
                {"classic", {{240, 196, 40},  {20, 20, 22},    {245, 245, 240}, {214, 200, 150}, Livery::Chequer}}}},
  {"T1C2", 27, {{"default", {{36, 92, 170},   {240, 240, 236}, {250, 196, 40},  {210, 212, 216}, Livery::TwoTone}},
                {"works",   {{30, 120, 70},   {245, 245, 240}, {250, 210, 40},  {230, 230, 232}, Livery::Pinline}},
                {"classic", {{150, 30, 40},   {232, 214, 170}, {22, 22, 24},    {200, 180, 120}, Livery::Stripes}}}},
  {"T1C3", 5,  {{"default", {{245, 245, 240}, {20, 110, 190},  {230, 60, 30},   {190, 192, 198}, Livery::Stripes}},
                {"works",   {{250, 120, 20},  {30, 30, 34},    {245, 245, 240}, {112, 114, 120},    Livery::Sweep}},
                {"classic", {{90, 160, 210},  {245, 245, 240}, {230, 120, 30},  {220, 222, 226}, Livery::Pinline}}}},
  {"T2C1", 31, {{"default", {{40, 40, 46},    {200, 30, 36},   {245, 245, 240}, {200, 200, 204}, Livery::TwoTone}},
                {"works",   {{245, 245, 240}, {210, 30, 40},   {30, 60, 150},   {210, 212, 216}, Livery::Pinline}},
                {"classic", {{20, 70, 50},    {230, 210, 160}, {230, 200, 60},  {200, 180, 110}, Livery::Stripes}}}},
  {"T2C2", 8,  {{"default", {{230, 200, 30},  {24, 24, 26},    {200, 30, 30},   {112, 114, 120},    Livery::Sweep}},
                {"works",   {{25, 60, 140},   {250, 200, 30},  {245, 245, 240}, {250, 200, 30},  Livery::Stripes}},
                {"classic", {{245, 245, 240}, {200, 40, 40},   {20, 20, 22},    {220, 222, 226}, Livery::Chequer}}}},
  {"T2C3", 44, {{"default", {{170, 176, 184}, {30, 30, 36},    {230, 90, 20},   {112, 114, 120},    Livery::Sweep}},
                {"works",   {{120, 20, 30},   {245, 245, 240}, {240, 200, 60},  {230, 230, 232}, Livery::TwoTone}},
                {"classic", {{60, 140, 200},  {245, 245, 240}, {240, 130, 30},  {220, 222, 226}, Livery::Pinline}}}},
  {"T5C1", 73, {{"default", {{240, 120, 20},  {30, 30, 34},    {245, 245, 240}, {112, 114, 120},    Livery::TwoTone}},
                {"works",   {{245, 245, 240}, {40, 140, 60},   {30, 30, 34},    {112, 114, 120},   Livery::Sweep}},
                {"classic", {{110, 90, 60},   {230, 214, 170}, {180, 40, 30},   {210, 200, 170}, Livery::Stripes}}}},
  {"T5C2", 3,  {{"default", {{120, 200, 40},  {24, 24, 26},    {245, 245, 240}, {112, 114, 120},    Livery::Chequer}},
                {"works",   {{30, 30, 34},    {240, 190, 20},  {230, 40, 40},   {240, 190, 20},  Livery::Stripes}},
                {"classic", {{240, 240, 236}, {40, 90, 180},   {210, 40, 40},   {210, 212, 216}, Livery::Sweep}}}},
  {"T5C3", 66, {{"default", {{200, 30, 40},   {245, 245, 240}, {30, 30, 34},    {220, 222, 226}, Livery::Sweep}},
                {"works",   {{240, 200, 20},  {30, 30, 34},    {40, 110, 200},  {112, 114, 120},    Livery::TwoTone}},
                {"classic", {{50, 80, 60},    {220, 200, 150}, {245, 245, 240}, {200, 180, 120}, Livery::Pinline}}}},
  {"T3C1", 1,  {{"default", {{245, 245, 240}, {20, 60, 150},   {220, 30, 40},   {245, 245, 240}, Livery::Pinline}},
                {"works",   {{220, 30, 40},   {245, 245, 240}, {20, 20, 22},    {220, 222, 226}, Livery::Sweep}},
                {"classic", {{20, 50, 120},   {245, 200, 30},  {245, 245, 240}, {245, 200, 30},  Livery::Stripes}}}},
  {"T3C2", 7,  {{"default", {{30, 30, 34},    {240, 120, 20},  {245, 245, 240}, {240, 120, 20},  Livery::Sweep}},
                {"works",   {{60, 170, 220},  {245, 245, 240}, {230, 60, 90},   {245, 245, 240}, Livery::TwoTone}},
                {"classic", {{245, 245, 240}, {220, 40, 36},   {30, 30, 34},    {220, 222, 226}, Livery::Chequer}}}},
  {"T3C3", 2,  {{"default", {{30, 90, 200},   {250, 210, 30},  {245, 245, 240}, {250, 210, 30},  Livery::Stripes}},
                {"works",   {{245, 245, 240}, {30, 30, 34},    {230, 40, 40},   {112, 114, 120},    Livery::Pinline}},
                {"classic", {{200, 30, 36},   {245, 245, 240}, {30, 30, 34},    {220, 222, 226}, Livery::Sweep}}}},
  {"C1C1", 99, {{"default", {{20, 20, 24},    {240, 200, 30},  {230, 50, 30},   {240, 200, 30},  Livery::Sweep}},
                {"works",   {{240, 200, 30},  {20, 20, 24},    {245, 245, 240}, {112, 114, 120},    Livery::Chequer}},
                {"classic", {{245, 245, 240}, {30, 60, 150},   {210, 40, 40},   {210, 212, 216}, Livery::Stripes}}}},
};
// clang-format on
const int kCarPaintsCount = static_cast<int>(sizeof kCarPaints / sizeof kCarPaints[0]);

// Searches the table row by row and writes *number only on a match, so the caller's value stays as
// it was when null comes back. The pointer leads into the static table: it stays valid for the
// whole run and must not be freed.
const PaintLook* find_paint_look(std::string_view car_key, std::string_view paint_key, int* number) {
  for (const CarPaints& car : kCarPaints) {
    if (car.car_key != car_key) continue;
    for (const auto& paint : car.paints) {
      if (paint.paint_key != paint_key) continue;
      *number = car.number;
      return &paint.look;
    }
  }
  return nullptr;
}

namespace {

// Channels run from 0 to 255, not 0 to 1, and nothing clamps them between steps.
struct Colour {
  float r, g, b;
};
Colour of(const uint8_t (&c)[3]) { return {float(c[0]), float(c[1]), float(c[2])}; }
Colour shade(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Colour mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
constexpr Colour kWhite{242, 242, 238}, kBlack{22, 22, 24}, kTrim{30, 30, 33}, kTyre{38, 38, 40},
    kUnder{26, 24, 22};

// Digits of a 5 x 7 pixel face, rows from the top, the leftmost column in bit 4.
constexpr uint8_t kDigits[10][7] = {{14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},
                                    {14, 17, 1, 2, 4, 8, 31},     {31, 2, 4, 2, 1, 17, 14},
                                    {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},
                                    {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},
                                    {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12}};

// Whether (gx, gy) (metres from the number's centre, gy up) falls on a stroke of the number drawn
// `height` tall.
bool on_number(int number, float gx, float gy, float height) {
  // Each digit takes six cells, five of strokes and one of gap, and the gap after the last digit
  // is dropped. "12" at a height of 0.7 has cells of 0.1 and is 2 * 6 - 1 = 11 cells, or 1.1,
  // wide.
  const std::string text = std::to_string(number);
  const float cell = height / 7;
  const float width = cell * static_cast<float>(text.size() * 6 - 1);
  // Cells count from the number's top left corner. gy points up but the rows of kDigits run down,
  // hence the subtraction from the top edge.
  const float cx = (gx + width / 2) / cell, cy = (height / 2 - gy) / cell;
  // Negative values must go before the casts below: a cast rounds towards zero, so -0.5 would land
  // in column 0 and widen the first digit. The right edge is left to the digit test.
  if (cx < 0 || cy < 0 || cy >= 7) return false;
  const int column = static_cast<int>(cx), row = static_cast<int>(cy);
  const size_t digit = static_cast<size_t>(column / 6);
  if (digit >= text.size() || column % 6 == 5) return false;
  // Column 0 is bit 4, so column 2 shifts by 2: the top row of "1" is 4, binary 00100, and gives 1
  // there. The number must not be negative, as a minus sign would index outside kDigits.
  return (kDigits[text[digit] - '0'][row] >> (4 - column % 6)) & 1;
}

// A sponsor-like panel of our own: a rounded plate with blocks standing for lettering.
bool in_rounded(float dx, float dy, float half_w, float half_h, float radius) {
  // qx and qy tell how far the point lies beyond a rectangle shrunk by the radius on every side.
  // If either is not positive, the point is beside a straight edge and the first test is enough;
  // if both are positive, it is in a corner and must lie within the corner's circle.
  const float qx = std::fabs(dx) - (half_w - radius), qy = std::fabs(dy) - (half_h - radius);
  if (qx > radius || qy > radius) return false;
  return qx <= 0 || qy <= 0 || qx * qx + qy * qy <= radius * radius;
}
Colour sponsor(Colour under, float dx, float dy, float half_w, float half_h, Colour plate, Colour ink,
               int seed) {
  // Outside the plate the colour underneath comes back unchanged, so a panel can be laid over any
  // livery.
  if (!in_rounded(dx, dy, half_w, half_h, half_h * 0.45f)) return under;
  // Letter blocks: a row of blocks of varying widths with gaps, one of them taller (a capital).
  const float inner = half_w * 0.82f;
  if (std::fabs(dy) < half_h * 0.5f && std::fabs(dx) < inner) {
    // Maps -inner to inner onto 0 to 7: the whole part is the block, the fraction the place within
    // it. The strict test above also means inner is greater than zero here.
    const float u = (dx + inner) / (2 * inner) * 7;
    const int block = static_cast<int>(u);
    const float within = u - static_cast<float>(block);
    // The last 22 percent of each block is a gap. A set bit in the seed also splits that block in
    // the middle: start number 1 gives the seed 1 * 7 + 3 = 10, binary 1010, which splits blocks 1
    // and 3. The same number therefore gives the same lettering on both flanks.
    const bool gap = within > 0.78f || ((seed >> (block % 8)) & 1 && within > 0.45f && within < 0.55f);
    if (!gap) return ink;
  }
  return plate;
}

// Answers what colour the paint has at one point of a region. It keeps references to the style and
// the look, so both must outlive it. Painting changes no member, so the result depends only on the
// arguments and what the constructor was given. In the car's coordinates x points to its right, y
// forward and z up.
class Painter {
 public:
  Painter(const BodyStyle& style, const PaintLook& look, int number)
      : s_(style),
        look_(look),
        number_(number),
        box_(paint_projection(style)),
        marks_(body_landmarks(style)),
        base_(of(look.base)),
        second_(of(look.second)),
        accent_(of(look.accent)) {}

  // u runs to the right and v down, both from 0 to 1. Each side is laid out as seen from outside
  // the car: at u = 0 the right flank starts at the rear (y_min) but the left flank at the front
  // (y_max). Texture coordinates must follow the same directions, or the numbers would read
  // mirrored.
  Colour at(PaintRegion region, float u, float v) const {
    const float length = box_.y_max - box_.y_min, height = box_.z_max - box_.z_min;
    const float width = 2 * box_.half_width;
    switch (region) {
      case PaintRegion::RightSide:
        return flank(box_.y_min + u * length, box_.z_max - v * height, true);
      case PaintRegion::LeftSide:
        return flank(box_.y_max - u * length, box_.z_max - v * height, false);
      case PaintRegion::Top:
        return top(-box_.half_width + u * width, box_.y_max - v * length);
      // Someone facing the car sees its right side on their left, so x falls as u grows. The rear
      // view below runs the other way.
      case PaintRegion::Front:
        return front(box_.half_width - u * width, box_.z_max - v * height);
      case PaintRegion::Rear:
        return rear(-box_.half_width + u * width, box_.z_max - v * height);
      case PaintRegion::Rim:
        // Puts the origin on the axle with y up, so the rim's edge is at a radius of 1.
        return rim(2 * u - 1, 1 - 2 * v);
      case PaintRegion::Glass:
        return glass(u, v);
      case PaintRegion::Trim:
        return kTrim;
      case PaintRegion::Tyre:
        return kTyre;
      case PaintRegion::Under:
        return kUnder;
    }
    return base_;
  }

 private:
  // Layers go on in this order: livery, shading and door lines, sponsor panel, roundel. The
  // shading comes after the livery so that it darkens whichever colour lies there, and the roundel
  // comes last so that nothing covers the number.
  Colour flank(float y, float z, bool right) const {
    Colour c = base_;
    const float ride = s_.ride, belt = s_.belt;
    switch (look_.livery) {
      case Livery::Stripes:
        if (z > belt - 0.15f && z < belt - 0.06f) c = accent_;
        if (z > belt - 0.19f && z < belt - 0.165f) c = second_;
        break;
      case Livery::TwoTone: {
        // The boundary rises by 0.06 from the rear end to the front. With ride 0.2 and belt 0.8 it
        // starts at 0.2 + 0.4 * 0.6 = 0.44 and ends at 0.50. The accent line straddles it and so
        // must be painted after the second colour.
        const float boundary =
            ride + 0.4f * (belt - ride) + 0.06f * (y - box_.y_min) / (box_.y_max - box_.y_min);
        if (z < boundary) c = second_;
        if (std::fabs(z - boundary) < 0.022f) c = accent_;
        break;
      }
      case Livery::Sweep: {
        // The centre line climbs 0.2 for each metre towards the rear: ride + 0.12 at 0.4 ahead of
        // the front wheel, ride + 0.52 two metres further back.
        const float centre = ride + 0.12f + 0.2f * (marks_.front_wheel_y + 0.4f - y);
        const float d = std::fabs(z - centre);
        // The inner 0.095 on each side of the centre takes the second colour, the outer 0.035 the
        // accent as a border.
        if (y < marks_.front_wheel_y + 0.6f && d < 0.13f) c = d < 0.095f ? second_ : accent_;
        break;
      }
      case Livery::Chequer: {
        constexpr float q = 0.06f;
        const float low = ride + 0.05f;
        if (z > low && z < low + 2 * q) {
          // Column plus row, so the parity changes with every step along or up. At 0.13 from the
          // rear end and 0.07 above low, k is 2 + 1 = 3: black.
          const int k = static_cast<int>(std::floor((y - box_.y_min) / q)) + static_cast<int>((z - low) / q);
          c = k % 2 ? kBlack : kWhite;
        }
        break;
      }
      case Livery::Pinline:
        // Each line is 0.024 thick and their centres are 0.04 apart, which leaves 0.016 of the
        // base colour between them.
        for (const auto& [h, colour] :
             {std::pair{0.08f, second_}, std::pair{0.12f, accent_}, std::pair{0.16f, second_}})
          if (std::fabs(z - (belt - h)) < 0.012f) c = colour;
        break;
    }
    // The sills darker, the shoulder's crease, and door shut lines.
    if (z < ride + 0.06f) c = shade(c, 0.72f);
    if (z > belt - 0.012f && z < belt) c = shade(c, 0.8f);
    // Only closed cabins get door lines. A b_pillar_y of 0 counts as not given, and its line then
    // takes the place at back_y + 0.1.
    if (s_.cabin == Cabin::Closed && z > ride + 0.04f && z < belt) {
      for (float line :
           {s_.cowl_y - 0.04f, s_.b_pillar_y == 0 ? s_.back_y + 0.1f : s_.b_pillar_y, s_.back_y + 0.1f})
        if (std::fabs(y - line) < 0.006f) c = shade(c, 0.55f);
    }
    // A sponsor panel behind the door and the start number in its roundel on the door.
    const float mid = 0.5f * (ride + belt) + 0.02f;
    // The radius shrinks with a low flank: 0.4 from ride to belt gives 0.176, while 0.5 would give
    // 0.22 and is held at 0.19.
    const float roundel = std::min(0.19f, 0.44f * (belt - ride));
    // Distances along the flank are counted in the reader's direction, towards the front on the
    // right side and towards the rear on the left. Without the change of sign the left door's
    // number would be mirrored.
    const float along = right ? y - marks_.door_y : marks_.door_y - y;
    // Halfway between the door's mark and the front edge of the rear wheel arch, then 0.05 further
    // back.
    const float sponsor_y = 0.5f * (marks_.door_y + marks_.rear_wheel_y + marks_.arch_radius) - 0.05f;
    const float sponsor_along = right ? y - sponsor_y : sponsor_y - y;
    // At most half the distance from the roundel's rear edge to the panel's centre, so the plate
    // stops short of the roundel. With the door at 0, a roundel of 0.19 and the panel at -0.6,
    // that is 0.5 * 0.41 = 0.205.
    const float sponsor_half = std::min(0.26f, 0.5f * std::fabs(marks_.door_y - roundel - sponsor_y));
    c = sponsor(c, sponsor_along, z - mid, sponsor_half, 0.07f, accent_, kWhite, number_ * 7 + 3);
    const float d = std::hypot(along, z - mid);
    if (d < roundel) {
      c = d > roundel - 0.014f ? kBlack : kWhite;
      // A roundel of 0.19 gets digits about 0.2 tall; two of them are about 0.31 wide, inside its
      // diameter of 0.38.
      if (on_number(number_, along, z - mid, roundel * 1.05f)) c = kBlack;
    }
    return c;
  }

  // Covers everything seen from above, so the bonnet is picked out by y > cowl_y. The roof's panel
  // is painted after the livery and hides it there.
  Colour top(float x, float y) const {
    Colour c = base_;
    const float ax = std::fabs(x);
    switch (look_.livery) {
      case Livery::Stripes:
        if (ax > 0.07f && ax < 0.2f) c = accent_;
        break;
      case Livery::TwoTone:
        if (ax < 0.1f) c = accent_;
        break;
      case Livery::Sweep: {
        // Lines of equal d run forward as they leave the middle, so the chevron points to the
        // rear. At x = 0 the band lies 0.22 to 0.44 ahead of the cowl, at 0.5 to either side 0.62
        // to 0.84.
        const float d = (y - s_.cowl_y - 0.1f) - ax * 0.8f;
        if (y > s_.cowl_y && d > 0.12f && d < 0.34f) c = second_;
        break;
      }
      case Livery::Chequer: {
        constexpr float q = 0.06f;
        if (ax < 2 * q && y > s_.cowl_y) {
          // floor keeps the squares equal on both sides of y = 0, where a plain cast would make
          // one twice as long. A negative odd k leaves -1 and still counts as odd.
          const int k = static_cast<int>(std::floor((x + 2 * q) / q)) + static_cast<int>(std::floor(y / q));
          c = k % 2 ? kBlack : kWhite;
        }
        break;
      }
      case Livery::Pinline:
        if (ax < 0.014f) c = second_;
        if (std::fabs(ax - 0.045f) < 0.01f) c = accent_;
        break;
    }
    // The roof's number panel, read from behind the car.
    if (s_.cabin != Cabin::Open && y < s_.roof_front_y - 0.05f && y > s_.roof_rear_y + 0.05f) {
      const float centre = 0.5f * (s_.roof_front_y + s_.roof_rear_y);
      // Leaves 0.08 of roof before and behind the panel: a roof 0.6 long gives 0.3 - 0.08 = 0.22.
      // A roof of 0.16 or less makes this zero or negative, and no panel is painted.
      const float half = std::min(0.24f, 0.5f * (s_.roof_front_y - s_.roof_rear_y) - 0.08f);
      if (ax < 0.3f && std::fabs(y - centre) < half) {
        c = kWhite;
        if (on_number(number_, x, y - centre, 1.5f * half)) c = kBlack;
      }
    }
    return c;
  }

  // The grille's slats repeat every 1/25 = 0.04 of height, and the lowest 0.3 of each step, 0.012,
  // is the lighter slat.
  Colour front(float x, float z) const {
    Colour c = base_;
    const float ax = std::fabs(x);
    const float low = s_.ride + 0.1f;
    if (z < low + 0.08f) c = shade(second_, 0.9f);
    // The grille between the lamps, with its slats.
    if (ax < 0.42f * s_.half_width && z > low + 0.16f && z < s_.nose - 0.08f)
      c = std::fmod(z * 25.0f, 1.0f) < 0.3f ? Colour{70, 70, 74} : kBlack;
    // The start number's plate under it.
    if (ax < 0.2f && z > low + 0.03f && z < low + 0.14f) {
      c = kWhite;
      // x is negated because the viewer faces the car; the rear plate takes x as it is.
      if (on_number(number_, -x, z - (low + 0.085f), 0.075f)) c = kBlack;
    }
    return c;
  }

  Colour rear(float x, float z) const {
    Colour c = base_;
    const float ax = std::fabs(x);
    const float low = s_.ride + 0.12f;
    if (z < low + 0.06f) c = kTrim;
    if (ax < 0.2f && z > low + 0.1f && z < low + 0.22f) {
      c = kWhite;
      if (on_number(number_, x, z - (low + 0.16f), 0.08f)) c = kBlack;
    }
    if (std::fabs(z - (s_.tail - 0.05f)) < 0.012f) c = accent_;
    return c;
  }

  // Works in units of the rim's radius. The tests go from the tyre inwards and then to the spokes,
  // each relying on the earlier ones having returned, so they can't be reordered freely. The
  // corners of the square region lie beyond the disc and take the tyre's colour.
  Colour rim(float x, float y) const {
    const float r = std::hypot(x, y);
    const Colour metal = of(look_.rim);
    if (r > 0.97f) return kTyre;
    if (r > 0.84f) return shade(metal, 0.82f);
    if (r < 0.07f) return accent_;
    if (r < 0.27f) {
      // Wheel nuts on the hub.
      for (int k = 0; k < 5; ++k) {
        // Five nuts 72 degrees apart, reaching from 0.13 to 0.21 and so staying within the hub.
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / 5;
        if (std::hypot(x - 0.17f * std::cos(a), y - 0.17f * std::sin(a)) < 0.04f) return shade(metal, 0.5f);
      }
      return metal;
    }
    // atan2 gives negative angles for the lower half; subtracting the floor still leaves 0 to 1
    // within each spoke's sector. With 5 spokes, -36 degrees is -0.5 turns, which becomes 0.5 and
    // shows the brake. The spoke itself fills the first 0.36 of a sector.
    const float turns = std::atan2(y, x) / (2 * std::numbers::pi_v<float>)*static_cast<float>(s_.spokes);
    const float within = turns - std::floor(turns);
    if (within < 0.36f) return shade(metal, 0.9f + 0.25f * within);
    return Colour{44, 44, 48};  // the brake behind the spokes
  }

  // Uses u and v directly, not metres: darker at the top, lighter below, with a slanting
  // reflection whose centre moves from u = 0.3 at the top to 0.9 at the bottom.
  Colour glass(float u, float v) const {
    Colour c = mix(Colour{30, 40, 52}, Colour{62, 78, 94}, v);
    if (std::fabs(u - v * 0.6f - 0.3f) < 0.06f) c = mix(c, Colour{150, 170, 190}, 0.35f);
    return c;
  }

  const BodyStyle& s_;
  const PaintLook& look_;
  int number_;
  PaintProjection box_;
  BodyLandmarks marks_;
  Colour base_, second_, accent_;
};

}  // namespace

// One Painter serves all regions, since its measurements depend only on the style. Each region
// fills its own rectangle, and this function writes no texel outside them.
Picture paint_picture(const BodyStyle& style, const PaintLook& look, int number) {
  Picture picture(kPaintSize, kPaintSize);
  const Painter painter(style, look, number);
  constexpr PaintRegion kRegions[] = {PaintRegion::RightSide, PaintRegion::LeftSide, PaintRegion::Top,
                                      PaintRegion::Front,     PaintRegion::Rear,     PaintRegion::Rim,
                                      PaintRegion::Glass,     PaintRegion::Trim,     PaintRegion::Tyre,
                                      PaintRegion::Under};
  for (PaintRegion region : kRegions) {
    const PaintRect r = paint_rect(region);
    const float inner_w = static_cast<float>(r.w) - 2 * kPaintMargin;
    const float inner_h = static_cast<float>(r.h) - 2 * kPaintMargin;
    for (int py = r.y; py < r.y + r.h; ++py) {
      for (int px = r.x; px < r.x + r.w; ++px) {
        // Four samples a texel smooth the livery's edges.
        Colour sum{0, 0, 0};
        for (float oy : {0.25f, 0.75f}) {
          for (float ox : {0.25f, 0.75f}) {
            // The margin's texels fall outside 0 to 1 and are clamped, which repeats the region's
            // edge colour there and keeps texture filtering from mixing in a neighbouring region.
            // For a rectangle 100 wide with a margin of 4, the first sample is -3.75 / 92, clamped
            // to 0.
            const float u =
                std::clamp((static_cast<float>(px - r.x) + ox - kPaintMargin) / inner_w, 0.0f, 1.0f);
            const float v =
                std::clamp((static_cast<float>(py - r.y) + oy - kPaintMargin) / inner_h, 0.0f, 1.0f);
            const Colour c = painter.at(region, u, v);
            sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
          }
        }
        uint8_t* p = picture.at(px, py);
        // The clamp must come before the cast, because converting a float outside the byte's range
        // is undefined.
        p[0] = static_cast<uint8_t>(std::clamp(sum.r, 0.0f, 255.0f));
        p[1] = static_cast<uint8_t>(std::clamp(sum.g, 0.0f, 255.0f));
        p[2] = static_cast<uint8_t>(std::clamp(sum.b, 0.0f, 255.0f));
        p[3] = 255;
      }
    }
  }
  return picture;
}

Picture lamp_picture(LampState state) {
  constexpr int kWidth = 64, kHeight = 32;
  Picture picture(kWidth, kHeight);
  // Reversing counts as lit, so head and tail lamps burn then too, and only the reversing light
  // differs from On.
  const bool lit = state != LampState::Off;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool head = x < kWidth / 2;
      // u starts again at 0 in the right half, so both lamps share the border test below. It ends
      // at 31 / 32, never reaching 1.
      const float u = static_cast<float>(x % (kWidth / 2)) / (kWidth / 2);  // 0 outer end, 1 inner end
      const float v = static_cast<float>(y) / kHeight;
      const bool rim = v < 0.14f || v > 0.86f || u < 0.06f || u > 0.94f;
      Colour c;
      if (head) {
        c = lit ? Colour{255, 250, 226} : Colour{178, 188, 198};
        if (!lit && std::hypot(u - 0.5f, v - 0.5f) < 0.18f) c = Colour{214, 220, 228};
      } else if (u > 0.68f) {
        c = state == LampState::Reverse ? Colour{255, 252, 246}
            : lit                       ? Colour{190, 150, 150}
                                        : Colour{150, 150, 152};
      } else {
        c = lit ? Colour{255, 38, 28} : Colour{120, 20, 18};
      }
      // Applied after the colour is chosen, so the border darkens with the lamp's state. It can
      // only lower a channel, so the bytes below need no clamp.
      if (rim) c = shade(c, 0.55f);
      uint8_t* p = picture.at(x, y);
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
      p[3] = 255;
    }
  }
  return picture;
}
