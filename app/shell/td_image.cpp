/*
 * Loads images by name and makes those listed in a table of cap insets resizable, so that their
 * borders keep their size when stretched. The table is shared by all calls and filled by
 * initInsetsCache; until that has run, images come back as they were loaded.
 */
#include "app/shell/td_image.h"

#include "ui/ui_image.h"

namespace {

TDImage::InsetsTable& table() {
  static TDImage::InsetsTable insets;
  return insets;
}

// The glossy group fills all eleven places and has no closing null; a longer list needs a larger
// array.
struct InsetsGroup {
  ImageCapInsets insets;
  const char* names[11];
};

// In the order they are inserted; a group's list ends at its first null name.
constexpr InsetsGroup kArtworkInsets[] = {
    {{23, 23, 22, 22}, {"button_black45", "button_black45_selected", "button_black45_disabled"}},
    {{38, 38, 39, 39},
     {"button_big_glossy_blue_up", "button_big_glossy_blue_down", "button_big_glossy_red_up",
      "button_big_glossy_red_down", "button_big_glossy_green_up", "button_big_glossy_green_down",
      "button_big_glossy_grey_up", "button_big_glossy_grey_down", "button_big_glossy_dark_grey_up",
      "button_big_glossy_blue_disabled", "button_big_glossy_green_disabled"}},
    {{44, 44, 43, 43}, {"button_blue_inset_up", "button_blue_inset_down"}},
    {{55, 55, 54, 54}, {"button_glowing_blue_up", "button_glowing_green_up", "button_glowing_grey_up"}},
    {{20, 20, 19, 19}, {"button_white"}},
    {{30, 30, 29, 29}, {"button60"}},
    {{20, 20, 19, 19}, {"segmented_control_normal", "segmented_control_selected"}},
};

}  // namespace

// Running this again just assigns the same insets to the same names.
void TDImage::initInsetsCache() {
  for (const InsetsGroup& group : kArtworkInsets) {
    for (const char* name : group.names) {
      if (!name) break;
      table().insert_or_assign(name, group.insets);
    }
  }
}

const TDImage::InsetsTable& TDImage::insetsTable() { return table(); }

void TDImage::resetInsetsCacheForTesting() { table().destroy(); }

// The lookup uses the name without the extension: "button_white" loads "button_white.png" but is
// found as "button_white". A null extension passes the name on unchanged, and an image that cannot
// be loaded gives null.
std::shared_ptr<UIImage> TDImage::imageNamed(const std::string& name, const char* extension) {
  std::shared_ptr<UIImage> image = UIImage::imageNamed(extension ? name + "." + extension : name);
  if (!image || table().count == 0) return image;
  const ImageCapInsets* insets = table().find(name.c_str());
  if (!insets) return image;
  return image->resizableImageWithCapInsets(
      {static_cast<float>(insets->top), static_cast<float>(insets->left), static_cast<float>(insets->bottom),
       static_cast<float>(insets->right)});
}

std::shared_ptr<UIImage> TDImage::imageNamed(const std::string& name) { return imageNamed(name, "png"); }
