/*
 * Builds the black view that hides a screen switch and, for the two slower styles, lays artwork
 * over it. transition_cover_make sets up the bare cover, then add_artwork adds background,
 * splatter, logo and loader from back to front, sized by device. Nothing is kept here: the
 * returned view holds its parts, and the caller attaches, fades and removes it.
 */
#include "app/shell/transition_cover.h"

#include "app/home/splash_background.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_loader_view.h"
#include "common/utils/device.h"
#include "ui/image_view.h"

namespace {

constexpr int kEditorStyle = 2;
constexpr int kRaceStyle = 3;
constexpr float kLoaderSize = 60;
constexpr float kLoaderInset = 85;

// Whole points: the scaled offset is taken before truncating toward zero.
Point whole_point(float x, float y) {
  return {static_cast<float>(static_cast<int>(x)), static_cast<float>(static_cast<int>(y))};
}

// Size first, centre second: setting the frame puts the view at the origin and would undo an
// earlier centre.
void place(View& view, float width, float height, Point center) {
  view.setFrame(rect_make(0, 0, width, height));
  view.setCenter(center);
}

void add_artwork(View& cover, int w, int h) {
  // Integer halves: a width of 375 gives 187, not 187.5, which keeps the artwork on whole points.
  const float half_w = static_cast<float>(w / 2);
  const float half_h = static_cast<float>(h / 2);
  // The splash's art from its screen-sized copy: the art itself is far larger than the screen.
  cover.addSubview(
      std::make_shared<SplashBackground>(rect_make(0, 0, static_cast<float>(w), static_cast<float>(h))));
  auto splatter = std::make_shared<ImageView>(UIImage::imageNamed("splash_splatter"));
  splatter->setCenter(whole_point(half_w, half_h - 80));
  cover.addSubview(splatter);
  auto logo = std::make_shared<ImageView>(UIImage::imageNamed("splash_logo"));
  logo->setCenter(whole_point(half_w, half_h));
  cover.addSubview(logo);

  if (isPhoneEarly || isPhoneMid || isPhoneLate) {
    place(*splatter, 654, 308, whole_point(half_w, half_h - 30));
    place(*logo, 376, 141, whole_point(half_w, half_h));
  } else {
    // Tablet sizes and the splatter's offset scale together: at s = 2 the splatter sits 160 points
    // above the middle.
    const float s = TorvandaController::ipad_scale();
    place(*splatter, 654.5f * s, 308.5f * s, whole_point(half_w, half_h - 80 * s));
    place(*logo, 376 * s, 141.5f * s, whole_point(half_w, half_h));
  }

  auto loader = std::make_shared<TDLoaderView>(rect_make(0, 0, kLoaderSize, kLoaderSize));
  // With a 60-point loader, this leaves 55 points between it and the right and bottom edges.
  loader->setCenter({static_cast<float>(w) - kLoaderInset, static_cast<float>(h) - kLoaderInset});
  cover.addSubview(loader);
}

}  // namespace

std::shared_ptr<View> transition_cover_make(int style, int w, int h) {
  auto cover = std::make_shared<View>(rect_make(0, 0, static_cast<float>(w), static_cast<float>(h)));
  cover->setBackgroundColor(Color::white(0, 1));
  cover->setUserInteractionEnabled(true);
  cover->setAlpha(0);
  if (style == kEditorStyle || style == kRaceStyle) add_artwork(*cover, w, h);
  return cover;
}
