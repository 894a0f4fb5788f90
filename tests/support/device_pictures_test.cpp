/*
 * Renders a view to an image and holds it until the test ends, when the test's result decides
 * whether it is written to disk. Each draw replaces the held image and its name, so a test that
 * draws twice can leave only the second.
 */
#include "tests/support/device_pictures_test.h"

#include <cstdlib>
#include <vector>

#include "app/shell/torvanda_controller.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"
#include "ui/view.h"
#include "ui/view_snapshot.h"

void DevicePicturesTest::SetUp() {
  test_gfx_prepare();
  world.makePlayer();
}

void DevicePicturesTest::TearDown() {
  // An empty variable still counts as set, since getenv returns null only for an unset one.
  const bool keep = HasFailure() || std::getenv("DUSTREK_KEEP_TEST_PICTURES");
  if (!keep || !picture) return;
  const std::vector<uint8_t> rgba = picture->rgbaPixels();
  test_save_picture(pictureName + "_" + (isTablet() ? "tablet" : "phone"), rgba.data(), picture->pixelWidth(),
                    picture->pixelHeight());
}

float DevicePicturesTest::w() const { return static_cast<float>(TorvandaController::w()); }

float DevicePicturesTest::h() const { return static_cast<float>(TorvandaController::h()); }

std::shared_ptr<UIImage> DevicePicturesTest::draw(View& view, const std::string& name) {
  view.layoutIfNeeded();
  pictureName = name;
  picture = view_render_to_image(view, 1);
  return picture;
}
