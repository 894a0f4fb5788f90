#include "tools/ui_art/art_flag.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<uint32_t, 10> kPalette = {0xC8102E, 0xFFFFFF, 0x003DA5, 0x009A44, 0xFFCD00,
                                               0x111111, 0x5EB6E4, 0xFF8200, 0x8D1B3D, 0x00778B};
constexpr int kLayouts = 8;

ArtColor color_of(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1};
}

ArtShape rect(double x, double y, double w, double h, ArtColor fill) {
  ArtShape shape;
  shape.rect = {x, y, w, h, 0};
  shape.fill = fill;
  return shape;
}

ArtShape polygon(const std::vector<std::pair<double, double>>& points, ArtColor fill) {
  ArtShape shape;
  for (size_t i = 0; i < points.size(); ++i) {
    shape.path.push_back({i == 0 ? 'M' : 'L', {points[i].first, points[i].second}});
  }
  shape.path.push_back({'Z', {}});
  shape.fill = fill;
  return shape;
}

}  // namespace

bool art_flag_code(const std::string& name) {
  return name.size() == 2 && name[0] >= 'a' && name[0] <= 'z' && name[1] >= 'a' && name[1] <= 'z';
}

std::vector<ArtShape> art_flag_shapes(const std::string& code, double width, double height) {
  uint32_t hash = 5381;
  for (char c : code) hash = hash * 33 + static_cast<unsigned char>(c);
  const auto pick = [&](uint32_t step) { return hash / step; };
  // Three different colours, the second always light or dark against the first.
  const size_t first = pick(kLayouts) % kPalette.size();
  size_t second = (first + 1 + pick(kLayouts * 10) % (kPalette.size() - 1)) % kPalette.size();
  size_t third = (second + 1 + pick(kLayouts * 100) % (kPalette.size() - 1)) % kPalette.size();
  if (third == first) third = (third + 1) % kPalette.size();
  if (third == second) third = (third + 1) % kPalette.size();
  const ArtColor a = color_of(kPalette[first]), b = color_of(kPalette[second]), c = color_of(kPalette[third]);
  const double w = width, h = height;
  std::vector<ArtShape> shapes;
  switch (hash % kLayouts) {
    case 0:  // three bands across
      shapes = {rect(0, 0, w, h / 3, a), rect(0, h / 3, w, h / 3, b),
                rect(0, 2 * h / 3, w, h - 2 * h / 3, c)};
      break;
    case 1:  // three bands down
      shapes = {rect(0, 0, w / 3, h, a), rect(w / 3, 0, w / 3, h, b),
                rect(2 * w / 3, 0, w - 2 * w / 3, h, c)};
      break;
    case 2:  // two bands with a disc
      shapes = {rect(0, 0, w, h / 2, a), rect(0, h / 2, w, h / 2, b)};
      shapes.push_back([&] {
        ArtShape disc;
        disc.circle = {w / 2, h / 2, h / 4};
        disc.fill = c;
        return disc;
      }());
      break;
    case 3:  // a cross set towards the hoist
      shapes = {rect(0, 0, w, h, a), rect(w * 0.28, 0, h * 0.22, h, b), rect(0, h * 0.39, w, h * 0.22, b),
                rect(w * 0.28 + h * 0.06, 0, h * 0.1, h, c), rect(0, h * 0.45, w, h * 0.1, c)};
      break;
    case 4: {  // a disc on a field
      shapes = {rect(0, 0, w, h, a)};
      ArtShape disc;
      disc.circle = {w * 0.45, h / 2, h * 0.3};
      disc.fill = b;
      shapes.push_back(disc);
      ArtShape inner = disc;
      inner.circle = {w * 0.45, h / 2, h * 0.12};
      inner.fill = c;
      shapes.push_back(inner);
      break;
    }
    case 5:  // split on the diagonal with a band
      shapes = {rect(0, 0, w, h, a), polygon({{w, 0}, {w, h}, {0, h}}, b),
                polygon({{0, h * 0.85}, {w * 0.85, 0}, {w, 0}, {w, h * 0.15}, {w * 0.15, h}, {0, h}}, c)};
      break;
    case 6:  // a canton over two bands
      shapes = {rect(0, 0, w, h / 2, a), rect(0, h / 2, w, h / 2, b), rect(0, 0, w * 0.4, h / 2, c)};
      break;
    default:  // a triangle at the hoist over two bands
      shapes = {rect(0, 0, w, h / 2, a), rect(0, h / 2, w, h / 2, b),
                polygon({{0, 0}, {w * 0.42, h / 2}, {0, h}}, c)};
      break;
  }
  // A thin edge keeps a white flag apart from a white screen.
  ArtShape edge;
  edge.rect = {0.25, 0.25, w - 0.5, h - 0.5, 0};
  edge.stroke = ArtColor{0, 0, 0, 0.35};
  edge.width = 0.5;
  shapes.push_back(edge);
  return shapes;
}
