#pragma once

#include <memory>
#include <string>

#include "common/microstl/string_hash_map.h"

class UIImage;

// Cap insets of a stretchable image in points.
struct ImageCapInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
};

// Bundle images by name, the button and control artwork among them stretchable with the fixed cap
// insets of one process-wide table, so a button background takes any width without distorting its
// rounded ends. Main thread only.
class TDImage {
 public:
  // Names of at most 63 characters: the table's keys are 64-byte fields.
  using InsetsTable = StringHashMap<ImageCapInsets, 64>;

  // Fills the table with the artwork's insets; runs once at launch, before any screen is built.
  static void initInsetsCache();
  // The table: empty until initInsetsCache.
  static const InsetsTable& insetsTable();
  // Tests only: empties the table, as before the launch.
  static void resetInsetsCacheForTesting();

  // The bundle image "name.extension" (the bare name without an extension, which reads as PNG);
  // when the table holds the bare name, stretchable with its insets. Null when the bundle has no
  // such image, whatever the table holds.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name, const char* extension);
  // The PNG of the name.
  static std::shared_ptr<UIImage> imageNamed(const std::string& name);
};
