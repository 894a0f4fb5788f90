/*
 * Turns material words into RGBA pixels and hands finished pictures to the PNG and texture
 * container writers. A word is looked up in kWords for a pattern and two colours, and
 * paint_material fills a rectangle with them; quarters_picture does so four times to make one
 * object's picture. The puffs, drops, beams, treads and shadows are drawn from formulas of their
 * own, mostly as alpha over one flat colour. Randomness comes from seeded hashes, so the same
 * inputs give the same bytes.
 */
#include "tools/theme_content/pictures.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "common/texture/image_file.h"
#include "tools/theme_content/noise.h"

namespace {

// 0 at 0, 1 at 1, with no slope at either end.
float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

// Noise with equally many cells both ways; callers stretch it by scaling x or y before the call.
float tiling_noise(uint32_t seed, float x, float y, int size, int cells) {
  return value_noise(seed, x, y, size, cells, cells);
}

// The weights add up to 1, so the sum stays in 0..1: broad patches from 4 and 8 cells, fine grain
// from 32.
float fractal(uint32_t seed, float x, float y, int size) {
  return 0.5f * tiling_noise(seed, x, y, size, 4) + 0.3f * tiling_noise(seed + 1, x, y, size, 8) +
         0.2f * tiling_noise(seed + 2, x, y, size, 32);
}

struct Word {
  std::string_view word;
  Material material;
};

// clang-format off
const Word kWords[] = {
  {"grass",    {Pattern::Blades,  {74, 118, 44},   {98, 140, 56}}},
  {"meadow",   {Pattern::Blades,  {104, 142, 58},  {196, 190, 90}}},
  {"moss",     {Pattern::Noise,   {58, 86, 38},    {86, 110, 46}}},
  {"mud",      {Pattern::Noise,   {92, 70, 46},    {70, 52, 34}}},
  {"gravel",   {Pattern::Speckle, {138, 132, 120}, {96, 92, 86}}},
  {"snow",     {Pattern::Noise,   {232, 238, 246}, {204, 216, 232}}},
  {"ice",      {Pattern::Stripes, {196, 222, 238}, {172, 204, 226}}},
  {"frozen",   {Pattern::Blades,  {150, 164, 140}, {220, 226, 230}}},
  {"sand",     {Pattern::Noise,   {206, 122, 70},  {226, 150, 92}}},
  {"dry",      {Pattern::Blades,  {176, 150, 84},  {204, 180, 110}}},
  {"rock",     {Pattern::Speckle, {128, 104, 86},  {96, 80, 68}}},
  {"rocks",    {Pattern::Speckle, {150, 110, 84},  {104, 80, 64}}},
  {"salt",     {Pattern::Noise,   {236, 230, 218}, {214, 206, 190}}},
  {"asphalt",  {Pattern::Speckle, {66, 66, 70},    {88, 88, 92}}},
  {"dirt",     {Pattern::Noise,   {132, 100, 64},  {110, 82, 52}}},
  {"red",      {Pattern::Noise,   {168, 84, 46},   {140, 66, 38}}},
  {"packed",   {Pattern::Speckle, {214, 220, 228}, {180, 188, 200}}},
  {"cobbles",  {Pattern::Bricks,  {120, 116, 110}, {70, 66, 62}}},
  {"stones",   {Pattern::Bricks,  {150, 146, 138}, {96, 120, 60}}},
  {"stone",    {Pattern::Bricks,  {156, 150, 140}, {90, 86, 80}}},
  {"poles",    {Pattern::Stripes, {210, 40, 36},   {240, 240, 240}}},
  {"wood",     {Pattern::Planks,  {132, 94, 58},   {98, 68, 40}}},
  {"planks",   {Pattern::Planks,  {150, 108, 64},  {112, 78, 46}}},
  {"steel",    {Pattern::Stripes, {150, 156, 162}, {122, 128, 134}}},
  {"metal",    {Pattern::Noise,   {150, 154, 158}, {120, 124, 128}}},
  {"rust",     {Pattern::Noise,   {140, 76, 40},   {96, 56, 34}}},
  {"bark",     {Pattern::Bark,    {96, 70, 48},    {64, 46, 32}}},
  {"pale",     {Pattern::Bark,    {210, 204, 190}, {160, 150, 136}}},
  {"conifer",  {Pattern::Foliage, {30, 78, 40},    {44, 98, 50}}},
  {"leaves",   {Pattern::Foliage, {62, 118, 40},   {92, 146, 52}}},
  {"snowy",    {Pattern::Foliage, {36, 76, 48},    {236, 242, 248}}},
  {"olive",    {Pattern::Foliage, {104, 122, 70},  {136, 148, 92}}},
  {"spinifex", {Pattern::Foliage, {170, 158, 84},  {132, 130, 66}}},
  {"hay",      {Pattern::Bark,    {214, 180, 92},  {178, 144, 64}}},
  {"roof",     {Pattern::Planks,  {150, 52, 40},   {118, 40, 32}}},
  {"shingles", {Pattern::Bricks,  {70, 66, 64},    {46, 44, 42}}},
  {"tin",      {Pattern::Stripes, {170, 176, 180}, {130, 136, 140}}},
  {"wall",     {Pattern::Window,  {226, 214, 186}, {60, 80, 100}}},
  {"logwall",  {Pattern::Window,  {142, 100, 60},  {50, 70, 90}}},
  {"redwall",  {Pattern::Window,  {156, 46, 38},   {240, 236, 226}}},
  {"white",    {Pattern::Noise,   {238, 238, 236}, {222, 222, 220}}},
  {"black",    {Pattern::Noise,   {34, 34, 36},    {50, 50, 52}}},
  {"glass",    {Pattern::Noise,   {46, 64, 84},    {70, 96, 120}}},
  {"green",    {Pattern::Noise,   {40, 110, 60},   {34, 92, 50}}},
  {"blue",     {Pattern::Noise,   {40, 84, 170},   {34, 70, 150}}},
  {"yellow",   {Pattern::Noise,   {232, 186, 40},  {210, 164, 30}}},
  {"orange",   {Pattern::Noise,   {230, 110, 30},  {200, 90, 24}}},
  {"termite",  {Pattern::Noise,   {176, 96, 52},   {146, 76, 40}}},
  {"arrow",    {Pattern::Arrow,   {240, 240, 240}, {30, 30, 30}}},
  {"danger",   {Pattern::Arrow,   {250, 250, 250}, {210, 30, 30}}},
  {"km",       {Pattern::Checker, {240, 240, 240}, {40, 110, 60}}},
  {"start",    {Pattern::Checker, {30, 140, 50},   {240, 240, 240}}},
  {"finish",   {Pattern::Checker, {20, 20, 20},    {245, 245, 245}}},
  {"check",    {Pattern::Stripes, {240, 190, 30},  {30, 30, 30}}},
  {"border",   {Pattern::Stripes, {200, 40, 40},   {240, 240, 240}}},
};
// clang-format on

uint8_t mix(uint8_t a, uint8_t b, float t) {
  // The subtraction is done in int, so a darker second colour works: from 74 to 44 at t 0.5 gives
  // 59. The fraction is cut off.
  return static_cast<uint8_t>(std::clamp(a + (b - a) * t, 0.0f, 255.0f));
}

void put(uint8_t* p, const uint8_t (&c)[3], float shade, uint8_t alpha = 255) {
  // A shade over 1 brightens, and the clamp keeps pale colours from leaving the byte range: 246 at
  // shade 1.15 would be 282 and becomes 255.
  for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::clamp(c[k] * shade, 0.0f, 255.0f));
  p[3] = alpha;
}

void put_mix(uint8_t* p, const Material& m, float t, float shade, uint8_t alpha = 255) {
  uint8_t c[3] = {mix(m.color[0], m.second[0], t), mix(m.color[1], m.second[1], t),
                  mix(m.color[2], m.second[2], t)};
  put(p, c, shade, alpha);
}

// Whether (x, y) in the unit square is inside an arrow pointing to +x.
bool in_arrow(float x, float y) {
  // The shaft is 0.2 thick from x 0.2 to 0.6. The head then starts 0.6 thick, since 0.25 times 1.2
  // is 0.3 to either side, and narrows to a point at 0.85.
  float d = std::fabs(y - 0.5f);
  if (x > 0.2f && x < 0.6f) return d < 0.1f;
  if (x >= 0.6f && x < 0.85f) return d < (0.85f - x) * 1.2f;
  return false;
}

}  // namespace

// Pixels start as transparent black, which shadow_atlas relies on for its colour. Converting w
// first makes the whole product size_t, so it does not overflow int.
Picture::Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

// The 32-bit FNV-1a hash. Reading the bytes as unsigned keeps characters above 127 from being
// sign-extended, so the seed does not depend on the platform's char.
uint32_t name_seed(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h;
}

// Tells an unknown word apart from a known one; material_for hides that difference behind a grey
// default.
std::optional<Material> find_material(const std::string& word) {
  for (const Word& entry : kWords) {
    if (entry.word == word) return entry.material;
  }
  return std::nullopt;
}

Material material_for(const std::string& word) {
  return find_material(word).value_or(Material{Pattern::Noise, {128, 128, 128}, {110, 110, 110}});
}

// Coordinates count from the rectangle's corner, so a material looks the same wherever it is
// placed. The rectangle is not clipped here, so the caller must keep it inside the picture.
void paint_material(Picture* picture, int x0, int y0, int w, int h, const Material& m, uint32_t seed) {
  // Noise is laid over the longer side so that its cells stay square in an oblong rectangle.
  int size = std::max(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = picture->at(x0 + x, y0 + y);
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float n = fractal(seed, fx, fy, size);
      // Pixel centres keep u and v strictly between 0 and 1, so the cell numbers below never reach
      // their upper count.
      float u = (fx + 0.5f) / w, v = (fy + 0.5f) / h;
      switch (m.pattern) {
        case Pattern::Noise:
          put_mix(p, m, n, 0.85f + 0.3f * n);
          break;
        case Pattern::Speckle: {
          // Halving the coordinates makes grains of 2 by 2 pixels; about two in five pass 0.6 and
          // take the second colour.
          float grain = hash01(seed, x / 2, y / 2);
          put_mix(p, m, grain > 0.6f ? 1.0f : 0.0f, 0.8f + 0.25f * n + 0.15f * grain);
          break;
        }
        case Pattern::Blades: {
          // Reading y at a quarter of the rate draws the noise out into upright streaks four times
          // as long as wide.
          float blade = tiling_noise(seed + 7, fx, fy * 0.25f, size, 32);
          put_mix(p, m, blade > 0.62f ? 1.0f : 0.25f * n, 0.8f + 0.35f * n);
          break;
        }
        case Pattern::Planks: {
          int board = static_cast<int>(v * 8);
          // The first 8% of each of the eight boards is darkened as a seam: one row of pixels when
          // the rectangle is 128 high and a board 16.
          float seam = std::fmod(v * 8, 1.0f) < 0.08f ? 0.55f : 1.0f;
          // The board number in the seed gives each board its own grain, stretched along x, and
          // the hash below gives it its own tone.
          float grain = tiling_noise(seed + board, fx * 0.25f, fy * 4, size, 16);
          put_mix(p, m, hash01(seed, board, 0) * 0.6f + 0.4f * grain, seam * (0.85f + 0.2f * n));
          break;
        }
        case Pattern::Bricks: {
          // Mortar straddles the joints, so the picture's edges meet mortar to mortar when it repeats.
          int course = static_cast<int>(v * 6);
          // Odd courses move by half a stone, the usual brick bond.
          float shift = (course % 2) * 0.5f;
          float along = std::fmod(u * 4 + shift, 1.0f);
          float up = std::fmod(v * 6, 1.0f);
          bool mortar = up < 0.05f || up > 0.95f || along < 0.025f || along > 0.975f;
          // Numbers the stones for their shade. A shifted course reaches number 4, so a step of 8
          // per course keeps them distinct: u 0.9 in course 1 gives 4.1, hence stone 12.
          int stone = static_cast<int>(u * 4 + shift) + course * 8;
          if (mortar) {
            put(p, m.second, 0.9f + 0.2f * n);
          } else {
            put(p, m.color, 0.75f + 0.35f * hash01(seed, stone, course) + 0.15f * (n - 0.5f));
          }
          break;
        }
        case Pattern::Stripes:
          // The stripes are diagonal. Crossing the picture either way adds exactly four periods to
          // the sum, so they continue over its edges.
          put_mix(p, m, std::fmod((u + v) * 4, 1.0f) < 0.5f ? 0.0f : 1.0f, 0.92f + 0.12f * n);
          break;
        case Pattern::Checker:
          // Four squares a side, an even count, so the colours still alternate where the picture
          // repeats.
          put_mix(p, m, ((static_cast<int>(u * 4) + static_cast<int>(v * 4)) % 2) ? 1.0f : 0.0f,
                  0.95f + 0.08f * n);
          break;
        case Pattern::Foliage: {
          float leaf = tiling_noise(seed + 3, fx, fy, size, 16);
          bool gap = leaf < 0.22f;
          // Low noise cuts see-through gaps between the leaves. The colour is still written there,
          // so gap pixels hold a dark leaf tone under their zero alpha.
          put_mix(p, m, leaf > 0.7f ? 1.0f : 0.3f * n, 0.7f + 0.5f * leaf, gap ? 0 : 255);
          break;
        }
        case Pattern::Bark: {
          // x runs sixteen times as fast as y, which gives thin streaks along the trunk.
          float streak = tiling_noise(seed + 5, fx * 4, fy * 0.25f, size, 16);
          put_mix(p, m, streak, 0.8f + 0.3f * n);
          break;
        }
        case Pattern::Window: {
          bool pane = u > 0.3f && u < 0.7f && v > 0.25f && v < 0.6f;
          // The glazing bars cross at the middle of the pane, halfway between its limits 0.3 and
          // 0.7 and between 0.25 and 0.6, and take the wall's colour.
          bool bar = pane && (std::fabs(u - 0.5f) < 0.015f || std::fabs(v - 0.425f) < 0.015f);
          if (pane && !bar) {
            put(p, m.second, 0.9f + 0.2f * v);
          } else {
            put(p, m.color, 0.85f + 0.25f * n);
          }
          break;
        }
        case Pattern::Arrow: {
          // Distance to the nearest edge; the outer 6% becomes a border in the arrow's colour.
          float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
          if (edge < 0.06f) {
            put(p, m.second, 1.0f);
          } else {
            put(p, in_arrow(u, v) ? m.second : m.color, 0.95f + 0.08f * n);
          }
          break;
        }
      }
    }
  }
}

Picture quarters_picture(const Material (&slots)[4], int size, uint32_t seed) {
  Picture picture(size, size);
  int half = size / 2;
  for (int slot = 0; slot < 4; ++slot) {
    // Slots 0 and 1 fill the first row, 2 and 3 the second, so at size 256 slot 3 starts at (128,
    // 128). The patterns add at most 7 to their seed, so steps of 17 keep two slots of the same
    // material from looking alike. An odd size leaves its last row and column transparent.
    paint_material(&picture, (slot % 2) * half, (slot / 2) * half, half, half, slots[slot], seed + slot * 17);
  }
  return picture;
}

// Replaces whatever alpha was there: full down to three quarters of the height, then falling
// evenly, so v 0.875 gets 127.
void fade_bottom(Picture* picture) {
  for (int y = 0; y < picture->height; ++y) {
    float v = (y + 0.5f) / picture->height;
    float alpha = std::clamp((1.0f - v) * 4.0f, 0.0f, 1.0f);
    for (int x = 0; x < picture->width; ++x) picture->at(x, y)[3] = static_cast<uint8_t>(alpha * 255);
  }
}

Picture puff_picture(int size) {
  Picture picture(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      float n = fractal(99, static_cast<float>(x), static_cast<float>(y), size);
      // Noise moves the rim in and out so the puff is not a plain disc. At n 0.5 the factor is 1
      // and the alpha reaches zero at radius 1.
      float falloff = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) * (0.8f + 0.4f * n), 0.0f, 1.0f);
      uint8_t* p = picture.at(x, y);
      p[0] = p[1] = p[2] = 255;
      // Squaring softens the rim: half the falloff gives 55 of the peak of 220.
      p[3] = static_cast<uint8_t>(falloff * falloff * 220);
    }
  }
  return picture;
}

Picture drop_picture(bool snow) {
  constexpr int kSize = 32;
  Picture picture(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      float alpha;
      if (snow) {
        float r = std::sqrt(dx * dx + dy * dy);
        // The absolute cosine of three times the angle peaks six times round the circle, giving
        // six arms. The flake reaches 0.95 along an arm and 0.35 between two.
        float arms = std::fabs(std::cos(3.0f * std::atan2(dy, dx)));
        alpha = std::clamp(1.0f - r / (0.35f + 0.6f * arms * arms), 0.0f, 1.0f);
      } else {
        // The race draws a drop with u from 0 to 30/255 only: the streak fills that strip.
        constexpr float kStreakWidth = 30.0f / 255.0f;
        // Runs from -1 to 1 over the strip, which is about 3.8 of the 32 pixels wide, so the first
        // four columns carry the streak and the rest stay clear.
        float across = ((x + 0.5f) / kSize - kStreakWidth * 0.5f) / (kStreakWidth * 0.5f);
        alpha =
            std::clamp(1.0f - std::fabs(across), 0.0f, 1.0f) * std::clamp(1.0f - std::fabs(dy), 0.0f, 1.0f);
      }
      uint8_t* p = picture.at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(alpha * 255);
    }
  }
  return picture;
}

Picture beam_picture(int size) {
  constexpr float kLampHalfWidth = 0.03f;  // of the quad's half width, at the lamp
  constexpr float kSpread = 0.8f;          // added over the beam's length
  constexpr float kFadeIn = 0.15f;         // of the length, from the lamp
  Picture picture(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // u runs along the beam from the lamp, v across it.
      const float along = (x + 0.5f) / size;
      const float across = std::fabs((y + 0.5f) / size * 2 - 1);
      // A cone that widens from the lamp, soft at its sides, faded in over the first metres (no edge
      // across the road at the car) and out toward its far end.
      const float side =
          smoothstep(std::clamp(1.0f - across / (kLampHalfWidth + kSpread * along), 0.0f, 1.0f));
      const float fade_in = smoothstep(std::clamp(along / kFadeIn, 0.0f, 1.0f));
      // On the axis halfway along, side and fade_in are both 1, which leaves 0.5 and a colour of
      // 127.
      const float light = side * fade_in * (1.0f - along);
      uint8_t* p = picture.at(x, y);
      // Drawn with dst x (src + 1 - src alpha): colour with no alpha brightens the ground under it.
      p[0] = p[1] = p[2] = static_cast<uint8_t>(light * 255);
      p[3] = 0;
    }
  }
  return picture;
}

Picture tread_picture(int size) {
  Picture picture(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size;
      float v = (y + 0.5f) / size;
      // Fades the track in over the outer eighth on either side.
      float edge = std::clamp(std::min(u, 1 - u) * 8.0f, 0.0f, 1.0f);
      // Eight blocks along v: 60% of each step at full strength and the gap at 0.6, so alpha
      // alternates between 200 and 120.
      float block = std::fmod(v * 8, 1.0f) < 0.6f ? 1.0f : 0.6f;
      uint8_t* p = picture.at(x, y);
      p[0] = p[1] = p[2] = 20;
      p[3] = static_cast<uint8_t>(edge * block * 200);
    }
  }
  return picture;
}

// Sets alpha alone; the colour stays the black of a new picture. Where sprites overlap, the later
// one overwrites the earlier, its clear pixels included.
Picture shadow_atlas(int width, int height, const std::vector<std::array<int, 4>>& sprites) {
  Picture picture(width, height);
  for (const auto& [x0, y0, w, h] : sprites) {
    // The loops are clipped to the picture, so a sprite may reach over its edge; u and v still
    // come from the whole sprite, so its shape is cut and not squeezed.
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
      for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
        // The crown's shadow fills most of the sprite; the trunk's runs to the foot at high u.
        float u = (x - x0 + 0.5f) / w, v = (y - y0 + 0.5f) / h;
        float du = (u - 0.42f) / 0.4f, dv = (v - 0.5f) / 0.42f;
        float crown = std::clamp(1.0f - std::sqrt(du * du + dv * dv), 0.0f, 1.0f);
        float trunk = (u > 0.6f && std::fabs(v - 0.5f) < 0.05f) ? 1.0f : 0.0f;
        // Tripling the crown makes it solid over the inner two thirds of its radius and soft
        // outside. Taking the larger value, not the sum, keeps the trunk from darkening where it
        // runs under the crown.
        float alpha = std::max(std::min(crown * 3.0f, 1.0f), trunk);
        picture.at(x, y)[3] = static_cast<uint8_t>(alpha * 200);
      }
    }
  }
  return picture;
}

bool write_png(const Picture& picture, const std::string& path) {
  return image_write_png(path, picture.rgba.data(), picture.width, picture.height);
}

bool write_packed(const Picture& picture, TextureFormat format, bool mipmaps, const std::string& path) {
  return texture_container_write_packed(path, picture.rgba.data(), picture.width, picture.height, format,
                                        mipmaps);
}
