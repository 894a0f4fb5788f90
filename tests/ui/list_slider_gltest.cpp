/*
 * Renders a scrolled list and a slider into an image and checks the pixels against positions
 * worked out by hand. The list's data source gives each row a colour that encodes its number, so a
 * single pixel tells which row was drawn there. The picture is written to a PNG file and decoded
 * again before it is probed, which puts the image writer and reader under the same checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/texture/image_file.h"
#include "common/utils/files.h"
#include "tests/support/gl_test_context.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/list_view.h"
#include "ui/slider.h"
#include "ui/view_snapshot.h"

namespace {

// Kept below 256 so that a row number fits a colour byte: row 249 gives red 249 and green 6.
constexpr int kRows = 250;
constexpr float kRowHeight = 30;

// Each row's cell is filled with a colour that names the row: red = row, green = 255 - row.
struct ColouredRows : ListViewDataSource {
  int numberOfItemsInSection(ListView&, int) override { return kRows; }
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override {
    auto cell = list.dequeueReusableCell("row");
    float row = static_cast<float>(path.item);
    cell->setBackgroundColor(Color::rgba(row / 255, (255 - row) / 255, 0.5f, 1));
    // White cannot be taken for a row, since a row's red and green add up to 255.
    cell->setSelectionColor(Color::rgba(1, 1, 1, 1));
    return cell;
  }
};

std::shared_ptr<UIImage> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = 255;
  }
  return UIImage::imageWithRGBA(rgba.data(), w, h, 1);
}

class ListSliderGlTest : public UiLoopTest {
 protected:
  // Replaces the base fixture's SetUp and readies the GL context before a test renders.
  void SetUp() override { test_gfx_prepare(); }
};

TEST_F(ListSliderGlTest, PictureShowsTheVisibleRowsAndTheSliderAtItsValue) {
  auto root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
  root->setBackgroundColor(Color::white(0, 1));
  auto rows = std::make_shared<ColouredRows>();
  auto list = std::make_shared<ListView>(rect_make(0, 0, 200, kTestDrawableHeight));
  list->registerCellClass<ListCell>("row");
  list->setRowHeight(kRowHeight);
  list->setDataSource(rows);
  root->addSubview(list);
  list->layoutIfNeeded();
  // Row 100 half out of sight at the top.
  const float offset = 100 * kRowHeight + kRowHeight / 2;
  list->setContentOffset({0, offset});
  list->selectItemAtIndexPath({0, 103});

  auto slider = std::make_shared<Slider>(rect_make(220, 80, 90, 20));
  slider->setMinimumTrackImage(solid(4, 6, 255, 0, 0), kControlStateNormal);
  slider->setMaximumTrackImage(solid(4, 6, 0, 0, 255), kControlStateNormal);
  slider->setThumbImage(solid(10, 20, 0, 255, 0), kControlStateNormal);
  slider->setValue(0.75f);
  root->addSubview(slider);

  std::shared_ptr<UIImage> picture = view_render_to_image(*root, 1);
  ASSERT_NE(picture, nullptr);
  std::string png = (std::filesystem::temp_directory_path() / "dustrek_ui_list_slider.png").string();
  ASSERT_TRUE(picture->writePNG(png));
  std::optional<Image> image = image_decode(utils_read_file(png), png.c_str());
  std::filesystem::remove(png);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, kTestDrawableWidth);
  auto decoded = UIImage::imageWithRGBA(image->pixels.data, image->width, image->height, 1);
  auto pixel = [&](int x, int y) { return decoded->pixelAt(x, y); };

  // Every line of the list shows the row under it: the colour names the row, white the selection.
  for (int y = 0; y < kTestDrawableHeight; y += 5) {
    // The division drops the fraction: y 0 gives 3015 / 30 = 100.5, row 100, and y 75 gives
    // exactly 103.
    int row = static_cast<int>((static_cast<float>(y) + offset) / kRowHeight);
    UIImage::Pixel p = pixel(100, y);
    if (row == 103) {
      EXPECT_TRUE(p.r > 250 && p.g > 250 && p.b > 250) << "selected row at y " << y;
      continue;
    }
    // One step of tolerance covers rounding when the colour goes from float to byte.
    EXPECT_LE(std::abs(p.r - row), 1) << "y " << y;
    EXPECT_LE(std::abs(p.g - (255 - row)), 1) << "y " << y;
  }
  EXPECT_LE(list->visibleCells().size(), 8u);

  // The slider: red track left of the thumb, green thumb three quarters along, blue track right.
  Rect thumb = slider->thumbRect();
  // The thumb's rectangle is in the slider's own coordinates, so the slider's x of 220 is added.
  int thumb_x = 220 + static_cast<int>(thumb.midX());
  struct Probe {
    int x;
    int r, g, b;
  };
  // The thumb is 10 wide, so probes 10 away from its centre land clear of it on the track.
  for (const Probe& probe : {Probe{222, 255, 0, 0}, Probe{thumb_x - 10, 255, 0, 0}, Probe{thumb_x, 0, 255, 0},
                             Probe{thumb_x + 10, 0, 0, 255}, Probe{308, 0, 0, 255}}) {
    UIImage::Pixel p = pixel(probe.x, 90);
    EXPECT_TRUE(std::abs(p.r - probe.r) < 10 && std::abs(p.g - probe.g) < 10 && std::abs(p.b - probe.b) < 10)
        << "x " << probe.x << ": " << p.r << " " << p.g << " " << p.b;
  }
  // The thumb's centre starts half a thumb in, at 225, and travels 90 - 10 = 80; at 0.75 it stands
  // at 285.
  EXPECT_NEAR(static_cast<float>(thumb_x), 220 + 5 + 80 * 0.75f, 1);
  UIImage::Pixel above = pixel(222, 84);  // the track is 6 high: black above it
  EXPECT_LT(above.r + above.g + above.b, 10);
}

}  // namespace
