#pragma once

#include <cstdint>
#include <string_view>

#include "tools/car_content/car_bodies.h"
#include "tools/theme_content/pictures.h"

// The fleet's paints: a colour scheme and livery (stripes, panels, a start number in a roundel and on
// the roof, sponsor-like panels of our own) painted over the regions of the car's paint picture, and
// the pictures of the lamps.

enum class Livery {
  Stripes,  // twin stripes over bonnet, roof and boot, a flank stripe at the waist
  TwoTone,  // lower flanks in the second colour under an accent line
  Sweep,    // a band sweeping up the flanks from the front wheel, a chevron on the bonnet
  Chequer,  // a chequered band along the sills and the bonnet
  Pinline,  // three thin lines along the flanks and over the car
};

struct PaintLook {
  uint8_t base[3];
  uint8_t second[3];
  uint8_t accent[3];
  uint8_t rim[3];
  Livery livery;
};

struct CarPaints {
  std::string_view car_key;
  int number;  // the start number on doors, roof and plates
  struct Entry {
    std::string_view paint_key;
    PaintLook look;
  } paints[3];
};
extern const CarPaints kCarPaints[];
extern const int kCarPaintsCount;

// The look of a car's paint; null for a car or paint the table does not hold.
const PaintLook* find_paint_look(std::string_view car_key, std::string_view paint_key, int* number);

// The car's paint picture (kPaintSize square, RGB in RGBA) for the body style.
Picture paint_picture(const BodyStyle& style, const PaintLook& look, int number);

// The lamps' pictures: head lamps left, tail lamps right (the reversing light the inner quarter of a
// tail lamp). Unlit, lit (head and tail lamps burning, as at night and braking) and reversing.
enum class LampState { Off, On, Reverse };
Picture lamp_picture(LampState state);
