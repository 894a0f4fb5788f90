#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/resources/theme.h"
#include "tests/support/theme_fixture.h"

// A 1 x 1 track area on the bundle's forest theme with three small vegetation groups:
//   group 1 ("tree1", "tree2"): tree1 in cell (10, 10), tree2 in (11, 10), none in (12, 10),
//                               tree1 in (37, 15);
//   group 2 ("bush1", "nosuch"): bush1 in (20, 10), the unknown "nosuch" in (21, 10);
//   group 3 ("haybale"): the haybale, a model without foliage, in (30, 10).
// The editor's module state is destroyed at the end.
class VegetationScene {
 public:
  VegetationScene();
  ~VegetationScene();
  VegetationScene(const VegetationScene&) = delete;
  VegetationScene& operator=(const VegetationScene&) = delete;

  Theme* theme() const { return theme_.get(); }

 private:
  std::unique_ptr<Theme> theme_;
  std::unique_ptr<ScopedScene> scene_;
};

struct PatternTree {
  uint32_t col, row;
  const char* name;
  float x, y, heading;
};

// The pattern trees above.
extern const PatternTree kTree1, kTree2, kBush1, kHaybale, kFarTree1;

// A "vegetation_coverage" text of a 1 x 1 area with the given cell values (col, row, value).
struct CoverageCell {
  uint32_t col, row;
  uint8_t value;
};
std::string vegetation_test_coverage(const std::vector<CoverageCell>& cells);
