/*
 * Finds the ground surface a file name speaks of and paints it pixel by pixel as a square picture.
 * The name is split into words that decide the kind, the two colours and the look; surface_picture
 * then picks the painter for the kind and calls it for each pixel with a shared Canvas. The
 * painters combine noise layers into a shade, multiply a blend of the two colours by it and may
 * exceed 255, which is clamped when the pixel is stored. A separate pass, level_large_scales,
 * evens out broad light and dark areas of a finished picture.
 */
#include "tools/theme_content/surfaces.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

#include "tools/theme_content/noise.h"

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// The words of a file name without its extension, split at '_'.
std::vector<std::string_view> name_words(std::string_view file_name) {
  // Without a dot rfind gives npos and the whole name is kept. The words are views into the
  // caller's string, which must outlive them.
  std::string_view name = file_name.substr(0, file_name.rfind('.'));
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start <= name.size()) {
    // Turns npos into the end of the name for the last word. "forest_road_mud.png" gives forest,
    // road and mud; a trailing or doubled '_' gives an empty word.
    size_t end = std::min(name.find('_', start), name.size());
    words.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Words of picture names that only say what kind of picture it is.
bool is_category(std::string_view word) {
  for (std::string_view skip : {"ground", "road", "border", "area", "surf", "bridge", "approach", "race",
                                "editor", "theme", "forest", "winter", "outback"}) {
    if (word == skip) return true;
  }
  return false;
}

// Several words share a kind, as mud and dirt do. The painters tell them apart by Canvas::look,
// which keeps the word itself.
std::optional<SurfaceKind> kind_of(std::string_view word) {
  const struct {
    std::string_view word;
    SurfaceKind kind;
  } kinds[] = {
      {"asphalt", SurfaceKind::Asphalt}, {"gravel", SurfaceKind::Gravel},  {"dirt", SurfaceKind::Dirt},
      {"mud", SurfaceKind::Dirt},        {"grass", SurfaceKind::Grass},    {"meadow", SurfaceKind::Grass},
      {"moss", SurfaceKind::Grass},      {"snow", SurfaceKind::Snow},      {"ice", SurfaceKind::Ice},
      {"sand", SurfaceKind::Sand},       {"rock", SurfaceKind::Rock},      {"rocks", SurfaceKind::Rock},
      {"salt", SurfaceKind::Salt},       {"cobbles", SurfaceKind::Cobbles}};
  for (const auto& entry : kinds) {
    if (entry.word == word) return entry.kind;
  }
  return std::nullopt;
}

// Channels on the 0..255 scale, in float so that shading can pass the ends for a while.
struct Colour {
  float r, g, b;
};

Colour mix(Colour a, Colour b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour scaled(Colour c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Colour colour(const uint8_t (&c)[3]) { return {float(c[0]), float(c[1]), float(c[2])}; }

// Layered noise keeps near its middle: this spreads it around 0.5 by the factor, within 0..1.
float contrast(float v, float factor) { return std::clamp(0.5f + (v - 0.5f) * factor, 0.0f, 1.0f); }

// The edges may be given in falling order, which makes the step fall: smooth(0.1, 0.05, x) is 1 up
// to 0.05, 0.5 at 0.075 and 0 from 0.1 on. They must not be equal.
float smooth(float edge0, float edge1, float x) {
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// What every painter reads: the picture's size and seed, the surface's two colours and whether it is a
// road picture.
struct Canvas {
  int size;
  uint32_t seed;
  Colour first, second;
  // A reference: the Surface the look comes from must outlive the canvas.
  const std::string& look;
  bool road;

  // The salt shifts the seed, so layers of one picture with different salts do not repeat each
  // other.
  float layered(uint32_t salt, float x, float y, int cells, int octaves) const {
    return layered_noise(seed + salt, x, y, size, cells, octaves);
  }
  // Streaks along x (the road's direction), `across` of them across the picture.
  float streaks(uint32_t salt, float x, float y, int across) const {
    return value_noise(seed + salt, x, y, size, 4, across);
  }
  CellSample cells(uint32_t salt, float x, float y, int count) const {
    return cell_noise(seed + salt, x, y, size, count);
  }
  // How much of a tyre track covers row y of a road picture: two worn bands a third in from each edge.
  float track(float y) const {
    // Zero lets the painters apply their track terms without asking whether this is a road.
    if (!road) return 0;
    float v = (y + 0.5f) / static_cast<float>(size);
    // Distance to the nearer track centre. In a picture of 100 rows, row 22 has v = 0.225 and d =
    // 0.075, so it is half covered.
    float d = std::min(std::fabs(v - 0.3f), std::fabs(v - 0.7f));
    return smooth(0.1f, 0.05f, d);
  }
};

Colour asphalt(const Canvas& c, float x, float y) {
  float low = c.layered(0, x, y, 2, 3);
  float grain = c.layered(10, x, y, 32, 3);
  float track = c.track(y);
  // With low and grain both at 0.5 the shade is 0.97 off the track and 0.88 on it; the track also
  // halves the contrast of the grain.
  float shade = 0.86f + 0.22f * low + (0.24f - 0.12f * track) * (grain - 0.5f) - 0.09f * track;
  // Aggregate: light and dark chippings in the binder, fewer where tyres have polished it.
  CellSample chip = c.cells(20, x, y, 40);
  float stone = smooth(0.3f, 0.16f, chip.nearest) * (1 - 0.6f * track);
  // The cell's id sorts the chippings: above 0.55 light, below 0.2 dark, and those between stay as
  // the binder.
  if (chip.id > 0.55f) shade *= 1 + 0.45f * stone;
  if (chip.id < 0.2f) shade *= 1 - 0.25f * stone;
  CellSample fine = c.cells(30, x, y, 90);
  if (fine.id > 0.6f) shade *= 1 + 0.25f * smooth(0.28f, 0.12f, fine.nearest) * (1 - 0.5f * track);
  return scaled(mix(c.first, c.second, low), shade);
}

// Pebbles: rounded stones of their own tone with dark gaps between them.
float pebbles(const CellSample& p) {
  // second - nearest falls to 0 where two cells meet, so gap is darkest on the border and gone
  // from 0.25 on.
  float gap = smooth(0.02f, 0.25f, p.second - p.nearest);
  float dome = 1 - smooth(0.0f, 0.7f, p.nearest);
  // The factors multiply to 1.32 in the middle of a stone with id 1; on a border the first alone
  // cuts the tone to 0.45.
  return (0.45f + 0.55f * gap) * (0.75f + 0.35f * dome) * (0.75f + 0.45f * p.id);
}

Colour gravel(const Canvas& c, float x, float y) {
  float track = c.track(y);
  // Loose coarse stones beside the tracks, small packed ones in them.
  CellSample coarse = c.cells(0, x, y, 22), small = c.cells(5, x, y, 44);
  float shade = pebbles(coarse) * (1 - track) + pebbles(small) * 0.84f * track;
  // The brightness is cross-faded but the id switches at half: a blend of two unrelated ids would
  // put both cell patterns into one stone's colour.
  float id = track > 0.5f ? small.id : coarse.id;
  shade *= 0.92f + 0.16f * c.layered(8, x, y, 64, 2);
  return scaled(mix(c.first, c.second, 0.7f * id + 0.3f * c.layered(9, x, y, 2, 3)), shade);
}

Colour dirt(const Canvas& c, float x, float y) {
  // Contrast 2.2 turns 0.6 into 0.72 and 0.25 into 0. The same value drives shade and colour
  // below, so brighter patches also lean to the second colour.
  float low = contrast(c.layered(0, x, y, 3, 4), 2.2f);
  float track = c.track(y);
  float shade = 0.8f + 0.35f * low + 0.16f * (c.layered(3, x, y, 48, 2) - 0.5f);
  CellSample stone = c.cells(7, x, y, 36);
  // Loose stones fade out to nothing in the middle of a track.
  if (stone.id > 0.55f) shade *= 1 + 0.3f * smooth(0.18f, 0.08f, stone.nearest) * (1 - track);
  // Ruts: darker, with the tread pressed in along the road.
  shade *= 1 - 0.18f * track + 0.16f * track * (c.streaks(9, x, y, 96) - 0.5f);
  // Mud: dark wet hollows between drier crests.
  if (c.look == "mud") shade *= 0.8f + 0.3f * smooth(0.35f, 0.65f, c.layered(11, x, y, 4, 3));
  return scaled(mix(c.first, c.second, low), shade);
}

Colour grass(const Canvas& c, float x, float y) {
  // This painter does not read the track, so grass looks the same in a road picture.
  float patches = contrast(c.layered(0, x, y, 2, 3), 2.0f);
  Colour base = mix(c.first, c.second, 0.9f * patches);
  // Blades lying every way: streaks across and along, the brighter of the two.
  float blade = std::max(value_noise(c.seed + 4, x, y, c.size, 128, 32),
                         value_noise(c.seed + 5, x, y, c.size, 32, 128));
  // Moss has no blades: soft mottling takes their place in the shade.
  float shade = c.look == "moss" ? 0.8f + 0.34f * c.layered(6, x, y, 8, 3) : 0.7f + 0.45f * blade;
  shade += 0.12f * (patches - 0.5f) + 0.16f * (c.layered(7, x, y, 6, 3) - 0.5f);
  Colour result = scaled(base, shade);
  // Bare soil between the tufts, much of it in dry grass.
  const Colour soil = {104, 84, 58};
  float bare_level = c.look == "dry" ? 0.45f : 0.28f;
  // Soil shows where the noise is low and covers half at most. At noise 0.4 dry grass gets a
  // weight of 0.25, other grass none. Frost and flowers follow, so they lie over the soil.
  result = mix(result, scaled(soil, 0.8f + 0.3f * blade),
               0.5f * smooth(bare_level, bare_level - 0.1f, c.layered(8, x, y, 8, 3)));
  if (c.look == "frozen")
    result = mix(result, {226, 232, 238}, 0.55f * smooth(0.4f, 0.7f, c.layered(6, x, y, 4, 3)));
  if (c.look == "meadow") {
    CellSample flower = c.cells(12, x, y, 48);
    // Only cells with a high id carry a flower, a dot that is solid to 0.08 from the cell's point
    // and gone at 0.16.
    if (flower.id > 0.72f) result = mix(result, {236, 226, 120}, smooth(0.16f, 0.08f, flower.nearest));
  }
  return result;
}

Colour snow(const Canvas& c, float x, float y) {
  float low = contrast(c.layered(0, x, y, 2, 4), 2.0f);
  // Wind-blown grain across the snow, no ripple of one wavelength (it would show as a weave).
  float shade = 0.92f + 0.1f * low + 0.05f * (c.layered(3, x, y, 64, 2) - 0.5f) +
                0.03f * (c.layered(4, x, y, 16, 3) - 0.5f);
  // Glints on single pixels, about 4 in 1000. They replace the shade, so a glint is equally bright
  // in a hollow and on a crest.
  if (hash01(c.seed + 9, static_cast<int>(x), static_cast<int>(y)) > 0.996f) shade = 1.08f;
  // 1 - low sends the darker hollows to the second colour.
  Colour result = scaled(mix(c.first, c.second, 1 - low), shade);
  // Tyres press the snow grey and smooth, in streaks along the road.
  float track = c.track(y);
  Colour pressed = scaled({178, 188, 202}, 0.94f + 0.12f * c.streaks(9, x, y, 128));
  // Half at most, so the snow's own pattern still shows in the track.
  return mix(result, pressed, 0.5f * track);
}

Colour ice(const Canvas& c, float x, float y) {
  float low = c.layered(0, x, y, 2, 3);
  // Few cells along x and many along y draw the noise out into faint streaks along x.
  float shade = 0.9f + 0.12f * low + 0.06f * (value_noise(c.seed + 2, x, y, c.size, 3, 48) - 0.5f);
  Colour result = scaled(mix(c.first, c.second, low), shade);
  // Cracks follow the cell borders: a wide, strong net of large cells and a faint one of smaller
  // cells.
  CellSample crack = c.cells(5, x, y, 6), fine = c.cells(6, x, y, 14);
  result = mix(result, {240, 246, 250}, 0.6f * smooth(0.08f, 0.0f, crack.second - crack.nearest));
  result = mix(result, {232, 240, 246}, 0.12f * smooth(0.06f, 0.0f, fine.second - fine.nearest));
  // Snow dust gathers where the noise passes 0.6 and is swept off the tracks. It is mixed in last,
  // so it covers the cracks.
  float dust = smooth(0.6f, 0.8f, c.layered(8, x, y, 4, 3)) * (1 - c.track(y));
  return mix(scaled(result, 1 - 0.08f * c.track(y)), {236, 240, 246}, dust);
}

Colour sand(const Canvas& c, float x, float y) {
  float low = contrast(c.layered(0, x, y, 2, 4), 1.8f);
  float warp = c.layered(1, x, y, 4, 2);
  float track = c.track(y);
  // The factors 9 and 4 must stay whole: a step of one picture size in x then adds nine full
  // turns, and the ripples meet at the edges. The warp bends them out of straight lines.
  float ripple = std::sin(kTau * ((9 * x + 4 * y) / static_cast<float>(c.size) + 1.2f * warp));
  float shade =
      0.84f + 0.28f * low + 0.08f * ripple * (1 - track) + 0.1f * (c.layered(3, x, y, 128, 1) - 0.5f);
  // Scattered dark grains, about 3 pixels in 100.
  if (hash01(c.seed + 7, static_cast<int>(x), static_cast<int>(y)) > 0.97f) shade *= 0.82f;
  shade *= 1 - 0.12f * track + 0.1f * track * (c.streaks(9, x, y, 96) - 0.5f);
  return scaled(mix(c.first, c.second, low), shade);
}

Colour rock(const Canvas& c, float x, float y) {
  CellSample slab = c.cells(0, x, y, 7);
  // 0 on the border between slabs, where the shade drops to 0.45 of its value, and 1 from 0.12
  // inward.
  float crack = smooth(0.01f, 0.12f, slab.second - slab.nearest);
  float shade = (0.8f + 0.3f * slab.id) * (0.45f + 0.55f * crack);
  shade *= 0.85f + 0.3f * c.layered(3, x, y, 16, 3);
  CellSample stone = c.cells(4, x, y, 30);
  if (stone.id > 0.6f) shade *= 1 + 0.25f * smooth(0.22f, 0.1f, stone.nearest);
  shade *= 1 - 0.12f * c.track(y);
  // The id is constant within a cell, so each slab has one colour and only its shade varies.
  return scaled(mix(c.first, c.second, slab.id), shade);
}

Colour salt(const Canvas& c, float x, float y) {
  float low = contrast(c.layered(2, x, y, 3, 3), 2.2f);
  CellSample crust = c.cells(0, x, y, 6);
  // On the border itself rim and crack add up to -0.17; at 0.07 the crack has ended and the rim
  // adds about 0.07, which makes the raised edge.
  float edge = crust.second - crust.nearest;
  // Polygons of crust whose raised rims meet in dark cracks.
  float shade = 0.82f + 0.2f * low + 0.07f * smooth(0.2f, 0.05f, edge) - 0.24f * smooth(0.07f, 0.0f, edge);
  shade += 0.04f * (c.layered(5, x, y, 96, 1) - 0.5f) - 0.1f * c.track(y);
  return scaled(mix(c.first, c.second, low), shade);
}

}  // namespace

// The first word that names a material wins. The theme words only set the fallback:
// "winter_road.png" has nothing but category words and gets the material for snow.
Material surface_look(const std::string& file_name) {
  std::string_view fallback = "metal";
  for (std::string_view word : name_words(file_name)) {
    if (word == "forest") fallback = "moss";
    if (word == "winter") fallback = "snow";
    if (word == "outback") fallback = "sand";
    if (!is_category(word)) {
      if (std::optional<Material> material = find_material(std::string(word))) return *material;
    }
  }
  return material_for(std::string(fallback));
}

std::optional<Surface> find_surface(const std::string& file_name) {
  std::optional<SurfaceKind> kind;
  std::string look;
  for (std::string_view word : name_words(file_name)) {
    // The last word with a kind decides it, while the look is the first material word. So a word
    // such as "dry" ahead of "grass" can set the look, if find_material knows it, and grass still
    // sets the kind.
    if (std::optional<SurfaceKind> k = kind_of(word)) kind = k;
    if (look.empty() && !is_category(word) && find_material(std::string(word))) look = word;
  }
  if (!kind) return std::nullopt;
  return Surface{*kind, surface_look(file_name), look};
}

Picture surface_picture(const Surface& surface, int size, bool road, uint32_t seed) {
  Picture picture(size, size);
  // Cobbles have no painter in the table below, so they must leave here; road has no effect on
  // them.
  if (surface.kind == SurfaceKind::Cobbles) {
    paint_material(&picture, 0, 0, size, size, surface.material, seed);
    return picture;
  }
  using Painter = Colour (*)(const Canvas&, float, float);
  // Indexed by the value of SurfaceKind, so the order must match the enum and a new kind needs its
  // painter at the same place.
  const Painter painters[] = {asphalt, gravel, dirt, grass, snow, ice, sand, rock, salt};
  const Painter paint = painters[static_cast<int>(surface.kind)];
  const Canvas canvas{size,         seed, colour(surface.material.color), colour(surface.material.second),
                      surface.look, road};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Colour c = paint(canvas, static_cast<float>(x), static_cast<float>(y));
      uint8_t* p = picture.at(x, y);
      // Clamped before the cast, since converting a float outside the range of uint8_t is
      // undefined. The fraction is dropped: 199.9 becomes 199.
      p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 255.0f));
      p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 255.0f));
      p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 255.0f));
      p[3] = 255;
    }
  }
  return picture;
}

// Subtracts a blurred copy from each colour channel and puts the channel's mean back, so shapes
// much wider than the radius fade and fine grain stays. With radius 0 the copy equals the picture
// and only the flat mean is left.
void level_large_scales(Picture* picture, int radius) {
  constexpr float kGrainGain = 1.8f;
  const int w = picture->width, h = picture->height;
  std::vector<float> channel(static_cast<size_t>(w) * h), blurred, line;
  // % keeps the sign of a negative i, hence the second step: wrap(-1, 8) goes from -1 to 7. This
  // also allows a radius larger than the picture.
  auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
  // One wrapping box blur along x or y.
  auto box = [&](const std::vector<float>& in, std::vector<float>* out, bool along_x) {
    // Input and output must be different vectors, because the input is still read while the output
    // is written.
    out->assign(in.size(), 0.0f);
    const int n = along_x ? w : h, m = along_x ? h : w;
    for (int j = 0; j < m; ++j) {
      auto at = [&](int i) {
        return along_x ? in[static_cast<size_t>(j) * w + wrap(i, n)]
                       : in[static_cast<size_t>(wrap(i, n)) * w + j];
      };
      // A running sum over the window, so the cost per pixel does not grow with the radius. With
      // radius 2 it holds pixels -2 to 2 for i = 0, then gains 3 and loses -2 for i = 1.
      float sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(i);
      for (int i = 0; i < n; ++i) {
        (*out)[along_x ? static_cast<size_t>(j) * w + i : static_cast<size_t>(i) * w + j] =
            sum / (2 * radius + 1);
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
  };
  for (int c = 0; c < 3; ++c) {
    // Each channel keeps its own mean, which preserves the picture's average colour.
    double mean = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        channel[static_cast<size_t>(y) * w + x] = picture->at(x, y)[c];
        mean += picture->at(x, y)[c];
      }
    }
    mean /= static_cast<double>(w) * h;
    // A copy, as the unblurred channel is needed for the difference: a pixel of 120 with
    // surroundings of 110 and a mean of 100 becomes 100 + 1.8 * 10 = 118.
    blurred = channel;
    // Three box blurs in a row come close to a Gaussian, without the square marks of a single one.
    for (int pass = 0; pass < 3; ++pass) {
      box(blurred, &line, true);
      box(line, &blurred, false);
    }
    // The grain that stays is raised a little, for the contrast the larger shapes gave at a distance.
    for (size_t i = 0; i < channel.size(); ++i)
      channel[i] = static_cast<float>(mean) + kGrainGain * (channel[i] - blurred[i]);
    // Then every row and every column to the same mean: what is left of a stripe along the tile.
    for (bool rows : {true, false}) {
      const int n = rows ? h : w, m = rows ? w : h;
      for (int j = 0; j < n; ++j) {
        auto at = [&](int i) -> float& {
          return rows ? channel[static_cast<size_t>(j) * w + i] : channel[static_cast<size_t>(i) * w + j];
        };
        float sum = 0;
        for (int i = 0; i < m; ++i) sum += at(i);
        // A row averaging 103 under a mean of 100 moves down by 3. The columns come second and do
        // not undo the rows: with all rows at the mean, the column shifts add up to 0 along each
        // row.
        const float shift = static_cast<float>(mean) - sum / static_cast<float>(m);
        for (int i = 0; i < m; ++i) at(i) += shift;
      }
    }
    // Alpha is left as it was, since c stops at 2.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        picture->at(x, y)[c] =
            static_cast<uint8_t>(std::clamp(channel[static_cast<size_t>(y) * w + x], 0.0f, 255.0f));
    }
  }
}
