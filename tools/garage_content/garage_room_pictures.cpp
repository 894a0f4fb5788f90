/*
 * Paints the garage room's textures procedurally and returns them with their file names. Each
 * painter lays flat colours first and then details, and later calls cover earlier ones, so the
 * order of the calls is part of the result. The regions must agree with the UV rectangles in
 * garage_room_meshes.cpp; many models take the upper half for one part and the lower half for
 * another. Where several files share a layout, one painter takes a colour, seed or kind.
 * Rectangles and centres are fractions of the picture, but radii, line steps and noise cells are
 * pixels, so resizing a picture means rescaling those.
 */
#include <cmath>

#include "tools/garage_content/garage_room.h"

namespace {

// Not quite zero: noise multiplies the colour, and a zero channel would show none of it.
constexpr Rgb kBlack = {0.06f, 0.06f, 0.07f};
constexpr Rgb kSteel = {0.55f, 0.57f, 0.6f};
constexpr Rgb kDarkSteel = {0.28f, 0.29f, 0.31f};
constexpr Rgb kYellow = {0.95f, 0.75f, 0.1f};
constexpr Rgb kRed = {0.75f, 0.1f, 0.08f};
constexpr Rgb kWhite = {0.92f, 0.92f, 0.9f};

GaragePicture floor_picture() {
  GaragePicture p(1024, 1024);
  p.fill(0, 0, 1, 1, {0.34f, 0.34f, 0.35f});
  // Coarse mottling, then fine grain: at about 71 pixels per metre the cells are roughly 0.67 m
  // and 8 cm. Both come before the joints, which therefore keep an even colour.
  p.noise(0, 0, 1, 1, 0.18f, 48, 11);
  p.noise(0, 0, 1, 1, 0.08f, 6, 12);
  // Joints of the concrete slabs every 2.4 m of the 14.4 m floor.
  p.lines(0, 0, 1, 1, 1024 / 6, 3, {0.22f, 0.22f, 0.23f}, false);
  // The integer step is 170 pixels, about 2.39 m.
  p.lines(0, 0, 1, 1, 1024 / 6, 3, {0.22f, 0.22f, 0.23f}, true);
  // The painted safety ring around the lifter (3.3 to 3.5 m) and oil stains.
  const float metre = 1024.0f / 14.4f;
  // Radii are in pixels, hence the scale: about 235 and 249. The ring lies just outside the stairs
  // model, whose outer radius is 3.25 m.
  p.ring(0.5f, 0.5f, 3.3f * metre, 3.5f * metre, kYellow, 0.85f);
  // Centre as fractions, radius in pixels (40 is about 0.56 m). Stains go on after the ring, so
  // those reaching it darken the yellow too.
  const float stains[][3] = {{0.3f, 0.62f, 40}, {0.7f, 0.35f, 55}, {0.62f, 0.7f, 30}, {0.2f, 0.25f, 45}};
  for (const auto& s : stains) p.spot(s[0], s[1], s[2], {0.12f, 0.11f, 0.1f}, 0.55f);
  return p;
}

// The model's caps use the upper left 448 by 448 pixels as an inscribed disc, and its mantle uses
// the bottom 64 rows.
GaragePicture lifter_picture() {
  GaragePicture p(512, 512);
  p.fill(0, 0, 1, 1, {0.27f, 0.28f, 0.3f});
  // Diamond plate: small raised marks on a grid, alternately turned.
  for (int y = 0; y < 448; y += 16)
    for (int x = 0; x < 448; x += 16) {
      // The centre of a 16-pixel cell. Cells alternate like a chessboard between marks about 10 by
      // 3 pixels and 3 by 10.
      const float cx = (static_cast<float>(x) + 8) / 512, cy = (static_cast<float>(y) + 8) / 512;
      p.fill(cx - ((x + y) / 16 % 2 ? 0.010f : 0.003f), cy - ((x + y) / 16 % 2 ? 0.003f : 0.010f),
             cx + ((x + y) / 16 % 2 ? 0.010f : 0.003f), cy + ((x + y) / 16 % 2 ? 0.003f : 0.010f),
             {0.38f, 0.39f, 0.41f});
    }
  p.noise(0, 0, 1, 1, 0.12f, 32, 21);
  // Centre 0.4375 is pixel 224, the middle of the cap's square, so the outer radius of 224 just
  // touches the disc's edge.
  p.ring(0.4375f, 0.4375f, 200, 224, {0.2f, 0.2f, 0.22f});
  p.ring(0.4375f, 0.4375f, 40, 48, {0.2f, 0.2f, 0.22f});
  p.fill(0, 0.875f, 1, 1, {0.18f, 0.18f, 0.2f});
  // A step of 16 over 512 pixels puts 32 yellow marks around the mantle.
  p.lines(0, 0.875f, 1, 1, 16, 2, kYellow, true);
  return p;
}

GaragePicture stairs_picture() {
  GaragePicture p(128, 128);
  // The stripes repeat every 32 pixels, which divides 128, so the pattern runs on across opposite
  // edges.
  p.hazard(0, 0, 1, 1, kYellow, kBlack, 16);
  p.noise(0, 0, 1, 1, 0.15f, 16, 31);
  return p;
}

GaragePicture wall_main_picture() {
  GaragePicture p(512, 512);
  // The wall (upper three quarters): painted lower band, light panels with seams, a red line.
  p.fill(0, 0, 1, 0.75f, {0.62f, 0.63f, 0.6f});
  // Three quarters of the picture stand for 6 m of wall, so this band is 1.2 m tall, resting on
  // the floor.
  p.fill(0, 0.6f, 1, 0.75f, {0.2f, 0.26f, 0.33f});
  p.fill(0, 0.585f, 1, 0.6f, kRed);
  // Seams every 64 pixels are 1.8 m apart on the 14.4 m wall and stop at the red line.
  p.lines(0, 0, 1, 0.585f, 64, 2, {0.45f, 0.46f, 0.45f}, true);
  p.fill(0, 0.05f, 1, 0.12f, {0.5f, 0.52f, 0.5f});
  p.noise(0, 0, 1, 0.75f, 0.12f, 24, 41);
  // Dirt along the foot of the wall. The spots spill below 0.75 into the ceiling's region, so the
  // ceiling must be filled after them.
  for (int i = 0; i < 6; ++i)
    p.spot(0.1f + 0.16f * static_cast<float>(i), 0.74f, 30, {0.15f, 0.14f, 0.12f}, 0.4f);
  // The ceiling: dark panels with bright light strips.
  p.fill(0, 0.75f, 1, 1, {0.22f, 0.22f, 0.24f});
  p.lines(0, 0.75f, 1, 1, 32, 1, {0.14f, 0.14f, 0.15f}, true);
  // The ceiling squeezes 14.4 m into a quarter of the height: each strip is 1.44 m wide and 8.64 m
  // long.
  for (float x : {0.2f, 0.45f, 0.7f}) p.fill(x, 0.8f, x + 0.1f, 0.95f, {1, 1, 0.96f});
  return p;
}

// Each half of the picture is one whole wall, 14.4 m by 6 m, so changes to one half leave the
// other wall alone.
GaragePicture wall_side_picture() {
  GaragePicture p(512, 512);
  p.fill(0, 0, 1, 1, {0.5f, 0.54f, 0.58f});
  p.lines(0, 0, 1, 1, 8, 3, {0.4f, 0.43f, 0.47f}, true);
  p.noise(0, 0, 1, 1, 0.1f, 24, 51);
  // The roller door in the left half (the east wall): slats and a hazard frame.
  p.fill(0.1f, 0.3f, 0.4f, 1, {0.64f, 0.64f, 0.6f});
  // These slats cover only the door, 8.64 m wide and 4.2 m high at the wall's scale.
  p.lines(0.1f, 0.3f, 0.4f, 1, 6, 2, {0.45f, 0.45f, 0.42f}, false);
  // Lintel, left post and right post. Hazard counts its stripes from the picture's corner, so they
  // continue from one strip to the next.
  p.hazard(0.09f, 0.28f, 0.41f, 0.3f, kYellow, kBlack, 6);
  p.hazard(0.09f, 0.3f, 0.1f, 1, kYellow, kBlack, 6);
  p.hazard(0.4f, 0.3f, 0.41f, 1, kYellow, kBlack, 6);
  // Windows high in the right half (the west wall).
  for (float x : {0.6f, 0.75f, 0.9f}) p.fill(x - 0.05f, 0.12f, x + 0.05f, 0.3f, {0.75f, 0.85f, 0.95f});
  // A dark band 0.42 m high on both walls, painted last so that it also crosses the foot of the
  // door.
  p.fill(0, 0.93f, 1, 1, {0.2f, 0.2f, 0.22f});
  return p;
}

// The halves match kTop and kBottom of the models; the seed gives each texture its own grain.
GaragePicture two_tone(Rgb top, Rgb bottom, uint32_t seed) {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 0.5f, top);
  p.fill(0, 0.5f, 1, 1, bottom);
  p.noise(0, 0, 1, 1, 0.12f, 12, seed);
  return p;
}

GaragePicture socket_picture() {
  GaragePicture p(64, 64);
  p.fill(0, 0, 1, 1, {0.9f, 0.45f, 0.1f});
  p.spot(0.35f, 0.5f, 6, kBlack, 1);
  p.spot(0.65f, 0.5f, 6, kBlack, 1);
  return p;
}

// The upper half is the table's top; the lower half covers its edges, legs and lower board.
// Separate noise calls let the two differ in strength.
GaragePicture table_picture() {
  GaragePicture p(256, 256);
  p.fill(0, 0, 1, 0.5f, {0.55f, 0.38f, 0.22f});
  p.lines(0, 0, 1, 0.5f, 20, 1, {0.42f, 0.28f, 0.15f}, false);
  p.noise(0, 0, 1, 0.5f, 0.15f, 16, 61);
  p.fill(0, 0.5f, 1, 1, {0.2f, 0.32f, 0.5f});
  p.noise(0, 0.5f, 1, 1, 0.1f, 16, 62);
  return p;
}

GaragePicture fire_picture() {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 0.5f, {0.8f, 0.08f, 0.06f});
  p.fill(0.1f, 0.2f, 0.9f, 0.35f, kWhite);
  // Black covers the whole lower half, then the right quarter turns red again: the model takes its
  // body's caps from the right and its neck and handle from the left.
  p.fill(0, 0.5f, 1, 1, kBlack);
  p.fill(0.5f, 0.5f, 1, 1, {0.75f, 0.08f, 0.06f});
  return p;
}

// The screen quad maps the upper three quarters; the stand and frame map a corner of the black
// remainder.
GaragePicture monitor_picture(bool telemetry) {
  GaragePicture p(256, 256);
  p.fill(0, 0, 1, 1, kBlack);
  p.fill(0, 0, 1, 0.75f, telemetry ? Rgb{0.05f, 0.12f, 0.3f} : Rgb{0.02f, 0.18f, 0.08f});
  p.lines(0, 0, 1, 0.75f, 24, 1, telemetry ? Rgb{0.1f, 0.25f, 0.5f} : Rgb{0.05f, 0.3f, 0.12f}, false);
  p.lines(0, 0, 1, 0.75f, 24, 1, telemetry ? Rgb{0.1f, 0.25f, 0.5f} : Rgb{0.05f, 0.3f, 0.12f}, true);
  // A trace across the screen: a speed curve or a car's outline.
  for (int x = 8; x < 248; ++x) {
    // In steps of 1/256 each fill is exactly one pixel column wide, and the height of 0.012 makes
    // the trace about three pixels thick.
    const float t = static_cast<float>(x) / 256;
    const float y =
        telemetry ? 0.4f + 0.2f * std::sin(t * 14) * std::cos(t * 3) : 0.38f - 0.12f * std::sin(t * 3.14159f);
    p.fill(t, y, t + 1.0f / 256, y + 0.012f, telemetry ? Rgb{1, 0.8f, 0.2f} : Rgb{0.4f, 1, 0.5f});
  }
  // Two wheels beneath the outline, in the trace's colour.
  if (!telemetry) {
    p.ring(0.3f, 0.5f, 14, 20, {0.4f, 1, 0.5f});
    p.ring(0.7f, 0.5f, 14, 20, {0.4f, 1, 0.5f});
  }
  return p;
}

GaragePicture barrel_picture() {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 0.5f, {0.1f, 0.3f, 0.65f});
  p.lines(0, 0, 1, 0.5f, 10, 1, {0.08f, 0.22f, 0.5f}, false);
  p.fill(0.3f, 0.15f, 0.7f, 0.3f, kWhite);
  // Limited to the mantle, so the lid and the hoops keep flat colours.
  p.noise(0, 0, 1, 0.5f, 0.15f, 8, 71);
  // The model's caps use this lower left quarter and its two hoops the lower right one.
  p.fill(0, 0.5f, 0.5f, 1, {0.12f, 0.32f, 0.68f});
  // Off the centre of the lid, which lies at (0.25, 0.75), but still inside its inscribed disc.
  p.spot(0.15f, 0.7f, 6, kDarkSteel, 1);
  p.fill(0.5f, 0.5f, 1, 1, {0.08f, 0.2f, 0.45f});
  return p;
}

// Any kind other than 0 or 1 paints the plastic crate.
GaragePicture box_picture(int kind) {
  GaragePicture p(128, 128);
  if (kind == 0) {  // cardboard with tape and a label
    p.fill(0, 0, 1, 1, {0.62f, 0.46f, 0.28f});
    p.fill(0.44f, 0, 0.56f, 1, {0.72f, 0.58f, 0.38f});
    p.fill(0.1f, 0.65f, 0.35f, 0.85f, kWhite);
  } else if (kind == 1) {  // wooden crate
    p.fill(0, 0, 1, 1, {0.6f, 0.45f, 0.28f});
    p.lines(0, 0, 1, 1, 32, 3, {0.4f, 0.28f, 0.16f}, false);
    p.fill(0, 0, 0.1f, 1, {0.5f, 0.36f, 0.2f});
    p.fill(0.9f, 0, 1, 1, {0.5f, 0.36f, 0.2f});
  } else {  // plastic crate
    p.fill(0, 0, 1, 1, {0.15f, 0.4f, 0.7f});
    p.lines(0.1f, 0.15f, 0.9f, 0.85f, 16, 8, {0.08f, 0.25f, 0.48f}, true);
  }
  // The kind shifts the seed, so the three boxes do not share one grain.
  p.noise(0, 0, 1, 1, 0.1f, 10, 80 + static_cast<uint32_t>(kind));
  return p;
}

// The slots are 0.6 of the frame's colour, so a new rack needs one colour only. The lower half
// serves as boards in one model and as the boxes on the boards in the other.
GaragePicture shelf_picture(Rgb frame) {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 0.5f, frame);
  p.lines(0, 0, 1, 0.5f, 12, 3, {frame.r * 0.6f, frame.g * 0.6f, frame.b * 0.6f}, false);
  p.fill(0, 0.5f, 1, 1, {0.6f, 0.48f, 0.32f});
  p.lines(0, 0.5f, 1, 1, 16, 2, {0.45f, 0.33f, 0.2f}, true);
  p.noise(0, 0, 1, 1, 0.12f, 10, 91);
  return p;
}

GaragePicture trolley_picture() {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 0.5f, {0.78f, 0.1f, 0.08f});
  p.lines(0.05f, 0.03f, 0.95f, 0.47f, 12, 2, {0.3f, 0.03f, 0.03f}, false);
  // At alpha 0.25 the drawer lines still show through: green goes from 0.1 to 0.275 on the red.
  p.fill(0.4f, 0.03f, 0.6f, 0.47f, {0.8f, 0.8f, 0.82f}, 0.25f);
  p.fill(0, 0.5f, 1, 1, kBlack);
  return p;
}

GaragePicture storage_picture() {
  GaragePicture p(256, 256);
  // Left half: the doors; right half: the sheet metal.
  p.fill(0, 0, 0.5f, 1, {0.45f, 0.5f, 0.52f});
  // The gap between the doors, two pixels wide at the middle of the left half. Handles and vents
  // are mirrored about this 0.25, so moving one side means moving the other.
  p.fill(0.245f, 0, 0.255f, 1, {0.2f, 0.22f, 0.24f});
  p.fill(0.2f, 0.45f, 0.23f, 0.55f, kSteel);
  p.fill(0.27f, 0.45f, 0.3f, 0.55f, kSteel);
  p.lines(0.05f, 0.05f, 0.2f, 0.2f, 6, 2, {0.3f, 0.33f, 0.35f}, false);
  p.lines(0.3f, 0.05f, 0.45f, 0.2f, 6, 2, {0.3f, 0.33f, 0.35f}, false);
  p.fill(0.5f, 0, 1, 1, {0.42f, 0.47f, 0.49f});
  p.noise(0, 0, 1, 1, 0.08f, 16, 101);
  return p;
}

GaragePicture tyres_picture() {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 1, {0.1f, 0.1f, 0.11f});
  p.hazard(0, 0, 1, 1, {0.16f, 0.16f, 0.17f}, {0.07f, 0.07f, 0.08f}, 6);
  p.noise(0, 0, 1, 1, 0.2f, 8, 111);
  return p;
}

GaragePicture tin_picture(Rgb color) {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 0.5f, color);
  p.fill(0, 0.15f, 1, 0.35f, kWhite);
  // The label's panel follows the tin's colour at 0.6, so one argument recolours the whole tin.
  p.fill(0.2f, 0.2f, 0.8f, 0.3f, {color.r * 0.6f, color.g * 0.6f, color.b * 0.6f});
  p.fill(0, 0.5f, 1, 1, kSteel);
  // Centred on the lid's quarter, where the inscribed disc has a radius of 32 pixels; the rim at
  // 24 to 28 stays inside it.
  p.ring(0.25f, 0.75f, 24, 28, kDarkSteel);
  return p;
}

GaragePicture goblet_picture() {
  GaragePicture p(64, 64);
  p.fill(0, 0, 1, 0.5f, {0.95f, 0.75f, 0.25f});
  p.noise(0, 0, 1, 0.5f, 0.2f, 4, 121);
  p.fill(0, 0.5f, 1, 1, {0.2f, 0.15f, 0.1f});
  return p;
}

// The size keeps the proportions of the poster model: 352 / 256 and 1.1 m / 0.8 m are both 1.375.
// The kind indexes the backgrounds directly and must be 0, 1 or 2.
GaragePicture poster_picture(int kind) {
  GaragePicture p(256, 352);
  const Rgb backgrounds[] = {{0.1f, 0.2f, 0.45f}, {0.85f, 0.45f, 0.1f}, {0.15f, 0.15f, 0.15f}};
  p.fill(0, 0, 1, 1, backgrounds[kind]);
  if (kind == 0) {  // a mountain stage at sunset
    // The sun comes before the ridge, which then hides its lower part.
    p.spot(0.5f, 0.35f, 60, {1, 0.8f, 0.3f}, 1);
    for (int x = 0; x < 256; ++x) {
      const float t = static_cast<float>(x) / 256;
      // As y runs down, the sine's zeros are the summits, at 0.45, and the absolute value makes
      // them pointed.
      const float ridge = 0.45f + 0.12f * std::fabs(std::sin(t * 7));
      p.fill(t, ridge, t + 1.0f / 256, 0.8f, {0.08f, 0.1f, 0.18f});
    }
  } else if (kind == 1) {  // a car's silhouette with speed lines
    p.lines(0, 0.2f, 1, 0.5f, 18, 4, {1, 0.7f, 0.3f}, false);
    p.fill(0.15f, 0.5f, 0.85f, 0.62f, kBlack);
    p.fill(0.3f, 0.42f, 0.65f, 0.5f, kBlack);
    p.ring(0.3f, 0.63f, 0, 20, kBlack);
    p.ring(0.7f, 0.63f, 0, 20, kBlack);
  } else {  // a chequered flag
    p.hazard(0.1f, 0.15f, 0.9f, 0.6f, kWhite, kBlack, 24);
    p.fill(0.1f, 0.6f, 0.13f, 0.85f, kSteel);
  }
  // The caption strip is shared by the three posters and painted over their scenes; its bar
  // repeats the background colour.
  p.fill(0, 0.85f, 1, 1, kWhite);
  p.fill(0.1f, 0.89f, 0.9f, 0.93f, backgrounds[kind]);
  p.noise(0, 0, 1, 1, 0.06f, 16, 130 + static_cast<uint32_t>(kind));
  return p;
}

GaragePicture audio_picture() {
  GaragePicture p(256, 128);
  p.fill(0, 0, 1, 1, kBlack);
  // Strong fine noise on the left quarter only, which the model's cabinet maps; the front quad
  // takes the rest.
  p.noise(0, 0, 0.25f, 1, 0.3f, 4, 141);
  p.fill(0.25f, 0, 1, 1, {0.1f, 0.1f, 0.11f});
  // 0.625 is the middle of the front's range from 0.25 to 1. Each disc must precede the smaller
  // ring drawn on it.
  p.ring(0.625f, 0.3f, 0, 28, {0.22f, 0.22f, 0.24f});
  p.ring(0.625f, 0.3f, 8, 12, {0.05f, 0.05f, 0.05f});
  p.ring(0.625f, 0.72f, 0, 22, {0.22f, 0.22f, 0.24f});
  p.ring(0.625f, 0.72f, 6, 9, {0.05f, 0.05f, 0.05f});
  return p;
}

// What the car's paint reflects, looked up by the normal's x and y: the ceiling's lights above
// (middle), the walls around (the rim), the floor's darker tone.
GaragePicture irradiance_picture() {
  GaragePicture p(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      // Pixel centres map to -1 to 1: column 0 gives -0.992 and column 127 gives 0.992.
      const float nx = (static_cast<float>(x) + 0.5f) / 64 - 1, ny = (static_cast<float>(y) + 0.5f) / 64 - 1;
      // Corners lie outside the unit disc, where no normal points; the clamp gives them the rim's
      // value.
      const float r = std::min(1.0f, std::sqrt(nx * nx + ny * ny));
      // Brightness falls from 0.95 in the middle to 0.5 at the rim; at r = 0.5 it is 0.8375.
      const float v = 0.95f - 0.45f * r * r;
      // Multiples of 1/128 are exact in a float, so each fill sets exactly one pixel.
      p.fill(static_cast<float>(x) / 128, static_cast<float>(y) / 128, static_cast<float>(x + 1) / 128,
             static_cast<float>(y + 1) / 128, {v, v, v * 1.03f});
    }
  }
  return p;
}

// A flare: a bright core with a glow and a streak, on black (added to the picture).
GaragePicture flare_picture(Rgb color) {
  GaragePicture p(128, 128);
  p.fill(0, 0, 1, 1, {0, 0, 0});
  // The radius of 64 reaches the picture's edge just as the glow fades to nothing, so the glow
  // shows no square outline.
  p.spot(0.5f, 0.5f, 64, color, 0.55f);
  p.fill(0.02f, 0.48f, 0.98f, 0.52f, color, 0.35f);
  // Last and at full alpha, so the centre is pure white whatever the flare's colour.
  p.spot(0.5f, 0.5f, 22, {1, 1, 1}, 1);
  return p;
}

}  // namespace

std::vector<NamedPicture> garage_room_pictures() {
  std::vector<NamedPicture> pictures;
  // Takes the picture by value and moves it into the list, so the pixels are not copied. Alpha is
  // false for each entry added here.
  auto add = [&pictures](const char* file, GaragePicture picture) {
    pictures.push_back({file, std::move(picture), false});
  };
  add("garage_floor.plz", floor_picture());
  add("garage_lifter.plz", lifter_picture());
  add("garage_stairs.plz", stairs_picture());
  add("garage_wall_main.plz", wall_main_picture());
  add("garage_wall_side.plz", wall_side_picture());
  add("garage_socket.plz", socket_picture());
  add("garage_hose.plz", two_tone({0.35f, 0.36f, 0.38f}, {0.8f, 0.12f, 0.08f}, 151));
  add("garage_cables.plz", two_tone({0.4f, 0.42f, 0.44f}, {0.05f, 0.05f, 0.05f}, 152));
  add("garage_table.plz", table_picture());
  add("garage_chair.plz", two_tone({0.1f, 0.1f, 0.12f}, {0.6f, 0.62f, 0.65f}, 153));
  add("garage_fire.plz", fire_picture());
  // One painter gives both monitors: true draws the speed curve, false the car.
  add("garage_monitor.plz", monitor_picture(true));
  add("garage_monitor2.plz", monitor_picture(false));
  add("garage_barel.plz", barrel_picture());
  add("garage_box.plz", box_picture(0));
  add("garage_box2.plz", box_picture(1));
  add("garage_box3.plz", box_picture(2));
  add("garage_shelf.plz", shelf_picture({0.9f, 0.45f, 0.08f}));
  add("garage_shelves.plz", shelf_picture({0.4f, 0.45f, 0.5f}));
  add("garage_balance.plz", two_tone({0.2f, 0.22f, 0.25f}, {0.7f, 0.1f, 0.1f}, 154));
  add("garage_trolley.plz", trolley_picture());
  add("garage_storage.plz", storage_picture());
  add("tyres1.plz", tyres_picture());
  add("garage_tin.plz", tin_picture({0.75f, 0.12f, 0.1f}));
  add("garage_tin2.plz", tin_picture({0.9f, 0.72f, 0.1f}));
  add("garage_tin3.plz", tin_picture({0.15f, 0.55f, 0.2f}));
  add("garage_goblet.plz", goblet_picture());
  add("garage_poster1.plz", poster_picture(0));
  add("garage_poster2.plz", poster_picture(1));
  add("garage_poster3.plz", poster_picture(2));
  add("garage_audio.plz", audio_picture());
  add("garage-irradiance.plz", irradiance_picture());
  // No alpha is needed for the flares either: their black surround adds nothing when the picture
  // is added.
  add("garage_flare_front.plz", flare_picture({0.9f, 0.95f, 1}));
  add("garage_flare_rear.plz", flare_picture({1, 0.15f, 0.1f}));
  return pictures;
}
