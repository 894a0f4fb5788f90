#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/utils/json_fwd.h"
#include "tests/support/catalogue_bundle.h"

// The fixture career with `opponents` drivers "drv1", "drv2", ... (sorted by key in that order for up
// to nine), packed into a temporary bundle that lives as long as the object.
class RallyCareerBundle : public CatalogueBundle {
 public:
  explicit RallyCareerBundle(int opponents = 9);
  // Same, with the source changed by `edit` before packing.
  RallyCareerBundle(int opponents, const std::function<void(Json& source)>& edit);
};

// A random source that answers the values in turn, starting again after the last.
std::function<uint32_t()> test_random_sequence(std::vector<uint32_t> values);
