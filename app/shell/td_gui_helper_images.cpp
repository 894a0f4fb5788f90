// Small images the race and the career screens draw: the opponent portrait tile, the name tags of the
// race's ghosts and opponents (PNG files of the cache folder that the engine loads as textures), a
// greyscale copy and a one-pixel-per-point copy of an image.
#include <cctype>
#include <cstdio>
#include <memory>

#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "common/race_car/race_car.h"
#include "common/texture/texture_cache.h"
#include "common/utils/digest.h"
#include "common/utils/files.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/ui_image.h"
#include "ui/view.h"
#include "ui/view_snapshot.h"

namespace {

constexpr float kPortraitSide = 140;
constexpr float kTagHeight = 40;
constexpr float kTagFontSize = 28;
constexpr float kIconSide = 40;
constexpr float kBadgeWidth = 24;
constexpr uint32_t kBadgeColour = 0x2DD8FD;

struct Gradient {
  uint32_t bottom, top;
};

// The portrait's gradient: gold, silver, blue, else bronze.
Gradient portrait_gradient(int background) {
  switch (background) {
    case 1:
      return {0xC58609, 0xFBF372};
    case 2:
      return {0x757575, 0xC9C9C9};
    case 4:
      return {0x43A1E7, 0x75DAFA};
    default:
      return {0x70402C, 0xE5BC92};
  }
}

std::string letters_and_digits(const std::string& text) {
  std::string kept;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
  }
  return kept;
}

// The tag's file name for a cleaned name: the engine's prefix, the name and ".png"; a name too long
// for a texture description is replaced by its digest.
std::string tag_file_name(const std::string& name) {
  std::string file = kGhostLabelPrefix + name + ".png";
  if (file.size() >= static_cast<size_t>(kTextureDescBytes))
    file = kGhostLabelPrefix + utils_md5_hex(name) + ".png";
  return file;
}

// Written next to its place and moved there, so a reader never sees half a file.
void write_atomically(const UIImage& image, const std::string& path) {
  const std::string part = path + ".part";
  if (!image.writePNG(part) || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    LOG("name tag not written: %s", path.c_str());
  }
}

}  // namespace

std::shared_ptr<UIImage> TDGUIHelper::scaledOpponentImage(const std::string& picture, int background) {
  const Gradient gradient = portrait_gradient(background);
  auto tile = std::make_shared<View>(rect_make(0, 0, kPortraitSide, kPortraitSide));
  tile->setClipsToBounds(true);
  addGradientBackgroundToView(*tile, colorWithHex(gradient.bottom), colorWithHex(gradient.top));
  auto portrait = std::make_shared<ImageView>(rect_make(-45, -10, 240, 180));
  portrait->setImage(TDImage::imageNamed("opponent_showcase_" + picture));
  tile->addSubview(portrait);
  return view_render_to_image(*tile, 1);
}

std::string TDGUIHelper::prepareGhostLabel(const std::string& text, const Color& color,
                                           const std::shared_ptr<UIImage>& icon, const std::string& type,
                                           bool isObjective, bool overwrite,
                                           const std::optional<std::string>& filename) {
  // A caller's name is cleaned like a built one: no outside id shapes a path of the cache folder.
  const std::string name =
      letters_and_digits(filename ? *filename : text + type + (isObjective ? "tgt" : "lbl"));
  const std::string file = tag_file_name(name);
  const std::optional<std::string> path = utils_cache_path(file);
  if (!path) return file;
  if (utils_cache_file_exists(file) && !overwrite) return file;

  auto container = std::make_shared<View>(rect_make(0, 0, 300, kTagHeight));
  std::shared_ptr<Label> label =
      labelWithFrame(container->frame(), 2, static_cast<int>(kTagFontSize), color, 0);
  label->setText(text);
  label->setTextAlignment(TextAlignment::Center);
  const float textWidth = label->sizeThatFits({1e6f, 1e6f}).width;
  const float q = static_cast<float>(static_cast<int>(textWidth) / 4 * 4);
  const float badge = isObjective ? kBadgeWidth : 0;
  if (icon) {
    label->setFrame(rect_make(badge + 45, 0, q + 20, kTagHeight));
    auto iconView = std::make_shared<ImageView>(rect_make(badge, 0, kIconSide, kIconSide));
    iconView->setClipsToBounds(true);
    iconView->setContentMode(ContentMode::ScaleAspectFill);
    iconView->setImage(icon);
    container->addSubview(iconView);
    container->setFrame(rect_make(0, 0, q + 76 + badge, kTagHeight));
  } else {
    label->setFrame(isObjective ? rect_make(badge, 0, q + 58, kTagHeight)
                                : rect_make(0, 0, q + 20, kTagHeight));
    container->setFrame(rect_make(0, 0, label->frame().maxX(), kTagHeight));
  }
  if (isObjective) {
    std::shared_ptr<Label> mark =
        labelWithFrame(rect_make(0, 0, kBadgeWidth, kTagHeight), 3, 40, Color::white(0.1f, 1), 0);
    mark->setText("!");
    mark->setBackgroundColor(colorWithHex(kBadgeColour));
    mark->setTextAlignment(TextAlignment::Center);
    container->addSubview(mark);
  }
  container->setBackgroundColor(Color::white(0, 0.6f));
  container->addSubview(label);
  if (std::shared_ptr<UIImage> image = view_render_to_image(*container, 1)) write_atomically(*image, *path);
  return file;
}

std::string TDGUIHelper::prepareGhostLabel(const std::string& text, const Color& color,
                                           const std::shared_ptr<UIImage>& icon, const std::string& type,
                                           bool overwrite, const std::optional<std::string>& filename) {
  return prepareGhostLabel(text, color, icon, type, false, overwrite, filename);
}

std::shared_ptr<UIImage> TDGUIHelper::convertOriginalImageToBWImage(const UIImage& image) {
  // Grey without alpha: what is transparent comes out black.
  std::vector<uint8_t> pixels = image.greyscaleImage()->rgbaPixels();
  for (size_t i = 0; i < pixels.size(); i += 4) {
    const uint8_t grey = static_cast<uint8_t>(pixels[i] * pixels[i + 3] / 255);
    pixels[i] = pixels[i + 1] = pixels[i + 2] = grey;
    pixels[i + 3] = 255;
  }
  return UIImage::imageWithRGBA(pixels.data(), image.pixelWidth(), image.pixelHeight(), image.scale());
}

std::shared_ptr<UIImage> TDGUIHelper::scaledImage(const std::shared_ptr<UIImage>& image, float /*scale*/) {
  if (!image) return nullptr;
  const Size size = image->size();
  auto view = std::make_shared<ImageView>(rect_make(0, 0, size.width, size.height));
  view->setImage(image);
  return view_render_to_image(*view, 1);
}
