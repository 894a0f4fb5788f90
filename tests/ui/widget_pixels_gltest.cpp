/*
 * Renders widgets into an image and judges them by the colours of its pixels. A test gives the
 * parts it cares about colours that are far apart, adds the widget to a black root, takes one
 * picture and measures where a colour lies with ink_box or samples single points. The picture is
 * taken after layout, so rectangles read from the widgets afterwards can be compared with it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/support/gl_test_context.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/button.h"
#include "ui/list_view.h"
#include "ui/text_field.h"
#include "ui/view_snapshot.h"

namespace {

using PixelTest = std::function<bool(const UIImage::Pixel&)>;

bool green(const UIImage::Pixel& p) { return p.g > 120 && p.r < 80 && p.b < 80; }
// Takes in light greys too: whatever is above 150 in all three channels passes.
bool white(const UIImage::Pixel& p) { return p.r > 150 && p.g > 150 && p.b > 150; }
bool red(const UIImage::Pixel& p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool blue(const UIImage::Pixel& p) { return p.b > 200 && p.r < 60 && p.g < 60; }

// The box around the pixels of `area` that pass the test (empty when none does).
Rect ink_box(const UIImage& image, const Rect& area, const PixelTest& test) {
  // The minima start far to the right and below, the maxima at -1, so the first match sets all
  // four and x1 stays negative when nothing matches.
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  // Bounds are cut to whole pixels and the far edge is excluded: an area from 20 to 50 reads rows
  // 20 to 49.
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      if (!test(image.pixelAt(x, y))) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  // Both ends are matching pixels, hence the + 1: a single match at x 5 gives a width of 1, not 0.
  return rect_make(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                   static_cast<float>(y1 - y0 + 1));
}

class WidgetPixelsGlTest : public UiLoopTest {
 protected:
  // The GL side has to be ready before a test renders. The root is as large as the test drawable
  // and opaque black, so unlit pixels fail all four colour tests.
  void SetUp() override {
    test_gfx_prepare();
    root = std::make_shared<View>(rect_make(0, 0, kTestDrawableWidth, kTestDrawableHeight));
    root->setBackgroundColor(Color::white(0, 1));
  }
  // Layout runs first so that subviews have their final frames when drawn. At a factor of 1 a view
  // coordinate is also a pixel position, which the tests rely on.
  std::shared_ptr<UIImage> picture() {
    root->layoutIfNeeded();
    return view_render_to_image(*root, 1);
  }
  std::shared_ptr<View> root;
};

TEST_F(WidgetPixelsGlTest, LongTextStopsBeforeTheClearButton) {
  auto field = std::make_shared<TextField>(rect_make(20, 40, 200, 30));
  field->setFont(UIFont::fontWithName("EtelkaText", 16));
  field->setTextColor(Color::rgba(0, 1, 0, 1));
  field->setClearButtonMode(TextFieldViewMode::Always);
  field->setText("A very long track name that runs on past the end of the field");
  root->addSubview(field);
  auto image = picture();
  ASSERT_NE(image, nullptr);
  Rect clear = field->clearButtonRect();
  // The button's rectangle is in the field's own coordinates; adding the field's origin brings it
  // into the picture's.
  clear.origin = clear.origin + Point{20, 40};
  Rect text = rect_make(20, 40, clear.minX() - 20, 30);

  // The text runs up to the button's edge and not a pixel into it.
  Rect ink = ink_box(*image, text, green);
  // The ink must start within 4 pixels of the field's left edge at 20 and end within 6 of the
  // button, so text that is cut far too early fails as well.
  EXPECT_LT(ink.minX(), 24);
  EXPECT_GT(ink.maxX(), clear.minX() - 6);
  EXPECT_EQ(ink_box(*image, clear, green).size.width, 0);
  // The button itself: a grey disc with a white cross.
  EXPECT_GT(ink_box(*image, clear, white).size.width, 3);
  // Five pixels left of the middle lies on the disc but beside the cross, whose arms meet in the
  // middle.
  UIImage::Pixel disc = image->pixelAt(static_cast<int>(clear.midX()) - 5, static_cast<int>(clear.midY()));
  EXPECT_TRUE(disc.r > 120 && disc.r < 180 && std::abs(disc.r - disc.g) < 10) << disc.r << " " << disc.g;
}

struct TitledSection : ListViewDataSource {
  // Six rows of 40 under a header of 24 need 264, more than the list's height of 180, so the lower
  // rows fall outside the picture.
  int numberOfItemsInSection(ListView&, int) override { return 6; }
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath) override {
    // The test must register a cell class under this same name before the list asks for cells.
    return list.dequeueReusableCell("row");
  }
  std::string titleForHeaderInSection(ListView&, int) override { return "RESULTS"; }
};

TEST_F(WidgetPixelsGlTest, ListShowsItsSectionTitleAndRowSeparators) {
  auto rows = std::make_shared<TitledSection>();
  auto list = std::make_shared<ListView>(rect_make(0, 0, 320, 180));
  list->registerCellClass<ListCell>("row");
  list->setRowHeight(40);
  list->setSectionHeaderHeight(24);
  list->setSeparatorColor(Color::rgba(1, 0, 0, 1));
  list->setSeparatorInset({0, 15, 0, 0});
  ListHeaderTitleStyle style;
  style.backgroundColor = Color::rgba(0, 0, 1, 1);
  list->setHeaderTitleStyle(style);
  list->setDataSource(rows);
  root->addSubview(list);
  auto image = picture();
  ASSERT_NE(image, nullptr);

  // The header: blue with the title in white from its inset.
  EXPECT_TRUE(blue(image->pixelAt(5, 12)));
  Rect title = ink_box(*image, rect_make(0, 0, 320, 24), white);
  EXPECT_GE(title.minX(), 15);
  EXPECT_GT(title.size.width, 40);
  // Each row ends in a red line from the inset to the right edge; the rows are black between.
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // The last pixel line of a row: 63, 103 and 143 for the three rows. The fourth row's would be
    // 183, below the list, so the loop stops at three.
    int line = 24 + 40 * row + 39;
    EXPECT_TRUE(red(image->pixelAt(200, line)));
    EXPECT_TRUE(red(image->pixelAt(16, line)));
    EXPECT_TRUE(red(image->pixelAt(319, line)));
    // Columns 10 and 16 lie on either side of the inset of 15, which pins down where the line
    // starts.
    EXPECT_FALSE(red(image->pixelAt(10, line)));
    EXPECT_FALSE(red(image->pixelAt(200, line - 20)));
  }
}

TEST_F(WidgetPixelsGlTest, ButtonTitleShrinksToItsFactorBeforeBeingCut) {
  // Both buttons share title, font and size and differ in position and factor, so a difference in
  // their ink comes from the factor. One picture shows both.
  auto make = [&](float y, float factor) {
    auto button = std::make_shared<Button>(rect_make(20, y, 120, 40));
    button->setTitle("CHAMPIONSHIP", kControlStateNormal);
    button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 20));
    button->setTitleMinimumScaleFactor(factor);
    root->addSubview(button);
    return button;
  };
  auto fixed = make(20, 1);
  auto shrinking = make(100, 0.75f);
  auto image = picture();
  ASSERT_NE(image, nullptr);
  Rect fixed_ink = ink_box(*image, fixed->frame(), white);
  Rect shrunk_ink = ink_box(*image, shrinking->frame(), white);
  // An empty box has no height either, so these assertions also guard the division below.
  ASSERT_GT(fixed_ink.size.width, 0);
  ASSERT_GT(shrunk_ink.size.width, 0);
  // Both stay inside the button; the shrunk title is smaller by about its factor.
  EXPECT_LE(fixed_ink.size.width, 120);
  EXPECT_LE(shrunk_ink.size.width, 120);
  // Ink heights are whole pixels, so their ratio only comes near the ratio of font sizes; the
  // tolerance absorbs the rounding.
  EXPECT_NEAR(shrunk_ink.size.height / fixed_ink.size.height,
              shrinking->titleLabel()->displayedFontSize() / 20, 0.12f);
  // Below 19 the title has really shrunk, and 20 * 0.75 = 15 is the smallest size the factor
  // permits.
  EXPECT_LT(shrinking->titleLabel()->displayedFontSize(), 19);
  EXPECT_GE(shrinking->titleLabel()->displayedFontSize(), 15);
}

}  // namespace
