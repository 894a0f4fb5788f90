/*
 * Draws controls into images and checks single pixels or counts of them. Buttons go through
 * subtree_raster, because their title and other added views are views of their own; the other
 * controls go through the fixture's raster(), which draws the content of the one view. Artwork is
 * made by solid() in plain, strongly different colours, so that near() can tell which piece was
 * drawn at a point. Where a state changes, the control is drawn again, and some tests also check
 * that its content version has moved.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/ui/subtree_raster.h"
#include "tests/ui/ui_test_loop.h"
#include "ui/button.h"
#include "ui/list_view.h"
#include "ui/segmented_control.h"
#include "ui/slider.h"
#include "ui/text_field.h"
#include "ui/ui_image.h"
#include "ui/view_content.h"

namespace {

// A w x h image of one colour; with `frame`, a 2-pixel border of that other colour (stretchable
// between 2-point caps).
std::shared_ptr<UIImage> solid(int w, int h, const UIImage::Pixel& fill,
                               const UIImage::Pixel* frame = nullptr) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The border is two pixels on every side: an 8 by 8 image keeps a 4 by 4 middle in `fill`.
      bool edge = frame && (x < 2 || y < 2 || x >= w - 2 || y >= h - 2);
      const UIImage::Pixel& p = edge ? *frame : fill;
      uint8_t* out = &rgba[static_cast<size_t>(y * w + x) * 4];
      out[0] = static_cast<uint8_t>(p.r);
      out[1] = static_cast<uint8_t>(p.g);
      out[2] = static_cast<uint8_t>(p.b);
      out[3] = static_cast<uint8_t>(p.a);
    }
  }
  // At scale 1 a pixel is a point, so the 2-pixel border is exactly what the 2-point caps hold.
  // Without a frame the image has no caps.
  auto image = UIImage::imageWithRGBA(rgba.data(), w, h, 1);
  return frame ? image->resizableImageWithCapInsets({2, 2, 2, 2}) : image;
}

const UIImage::Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

// Allows a difference below 30 in each channel, alpha included, for rounding in blending and
// scaling. Expected colours in a test must therefore lie further apart than that.
bool near(const UIImage::Pixel& p, const UIImage::Pixel& want) {
  return std::abs(p.r - want.r) < 30 && std::abs(p.g - want.g) < 30 && std::abs(p.b - want.b) < 30 &&
         std::abs(p.a - want.a) < 30;
}

class ControlDrawingTest : public UiLoopTest {
 protected:
  // Drawn at scale 1, so the pixel positions in the tests are the view's own points. Gives null
  // when there is no surface.
  static std::shared_ptr<UIImage> raster(View& view) {
    ViewContentRaster r = view_content_rasterise(view, view.presentation(), 1);
    return r.surface ? UIImage::imageWithSurface(r.surface, 1) : nullptr;
  }
};

TEST_F(ControlDrawingTest, ButtonDrawsTheArtworkOfItsStateAndRedrawsWhenItChanges) {
  auto button = std::make_shared<Button>(rect_make(0, 0, 60, 20));
  button->setBackgroundImage(solid(8, 8, kWhite, &kBlue), kControlStateNormal);
  button->setBackgroundImage(solid(8, 8, kRed), kControlStateHighlighted);
  // A template image: drawn in the tint whatever its own colour.
  button->setImage(solid(10, 10, kWhite)->imageWithRenderingMode(ImageRenderingMode::Template),
                   kControlStateNormal);
  button->setTintColor(Color::rgba(0, 1, 0, 1));

  // The 10 by 10 image is centred in 60 by 20 and covers x 25 to 35, so (30, 10) hits it, while
  // (5, 10) is past the 2-point cap and still left of the image.
  auto normal = subtree_raster(*button);
  ASSERT_NE(normal, nullptr);
  EXPECT_TRUE(near(normal->pixelAt(0, 0), kBlue));     // the cap stays 2 points wide when stretched
  EXPECT_TRUE(near(normal->pixelAt(5, 10), kWhite));   // the stretched middle
  EXPECT_TRUE(near(normal->pixelAt(30, 10), kGreen));  // the image, centred, in the tint

  // The version has to differ after a change of state: it is how the button shows that its drawn
  // content is out of date.
  uint64_t version = button->contentVersion();
  button->setHighlighted(true);
  EXPECT_NE(button->contentVersion(), version);
  auto highlighted = subtree_raster(*button);
  EXPECT_TRUE(near(highlighted->pixelAt(0, 0), kRed));
  EXPECT_TRUE(near(highlighted->pixelAt(30, 10), kGreen));  // no highlighted image: the normal one
}

// Stretched to a width that puts the pieces' borders between pixels, the artwork has no seam of
// half-covered pixels where a cap meets the middle.
TEST_F(ControlDrawingTest, StretchedArtworkHasNoSeamBetweenItsPieces) {
  // With caps of 2 points the right one starts at 58.5, 59.25 and 75.7, each time inside a pixel.
  for (float width : {60.5f, 61.25f, 77.7f}) {
    SCOPED_TRACE(width);
    auto button = std::make_shared<Button>(rect_make(0, 0, width, 20));
    button->setBackgroundImage(solid(8, 8, kWhite, &kBlue), kControlStateNormal);
    auto image = subtree_raster(*button);
    ASSERT_NE(image, nullptr);
    // Alpha must be exactly 255: two pieces each covering half of a pixel would blend to about
    // 191. The loop stops short of the right edge, where the button itself may cover a pixel in
    // part.
    for (int x = 0; x + 1 < static_cast<int>(width); ++x) EXPECT_EQ(image->pixelAt(x, 10).a, 255) << x;
  }
}

TEST_F(ControlDrawingTest, ButtonTitleShadowFallsByItsOffset) {
  Button button(rect_make(0, 0, 80, 40));
  button.setTitle("WWW", kControlStateNormal);
  button.setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 24));
  button.setTitleColor(Color::rgba(1, 1, 1, 1), kControlStateNormal);
  button.setTitleShadowColor(Color::rgba(1, 0, 0, 1), kControlStateNormal);
  button.setTitleShadowOffset({0, 12});
  auto image = subtree_raster(button);
  ASSERT_NE(image, nullptr);
  int white = 0, red_below = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 80; ++x) {
      UIImage::Pixel p = image->pixelAt(x, y);
      // Green tells the white letters from the red shadow, which has none. Red counts only from
      // row 27 down, well under the button's middle at 20, where a shadow moved down by 12 points
      // shows.
      if (p.a > 200 && p.g > 200) ++white;
      if (p.a > 200 && p.r > 200 && p.g < 50 && y > 26) ++red_below;
    }
  }
  EXPECT_GT(white, 40);
  EXPECT_GT(red_below, 10);
}

TEST_F(ControlDrawingTest, ButtonWithoutItsOwnLookForAStateShowsTheDefaultOne) {
  struct Case {
    const char* what;
    bool highlighted;
    bool enabled;
    bool own_highlighted_background;
    // Pressed, white darkens to 153, which is 0.6 of 255, and stays opaque. Disabled, the colour
    // stays 255 and the alpha falls to 115, about 0.45 of 255. A highlighted background of its own
    // is shown undarkened.
    UIImage::Pixel background;  // in the middle
  };
  const Case cases[] = {
      {"normal", false, true, false, {255, 255, 255, 255}},
      {"pressed, darkened", true, true, false, {153, 153, 153, 255}},
      {"pressed with its own look", true, true, true, {255, 0, 0, 255}},
      {"disabled, faded", false, false, false, {255, 255, 255, 115}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Button button(rect_make(0, 0, 60, 20));
    button.setBackgroundImage(solid(8, 8, kWhite), kControlStateNormal);
    if (c.own_highlighted_background) button.setBackgroundImage(solid(8, 8, kRed), kControlStateHighlighted);
    button.setHighlighted(c.highlighted);
    button.setEnabled(c.enabled);
    EXPECT_TRUE(near(subtree_raster(button)->pixelAt(5, 10), c.background));
  }
}

// Screens put badges and glows between a button's background and its title.
TEST_F(ControlDrawingTest, ViewsAddedToAButtonStackUnderOrOverItsTitle) {
  auto button = std::make_shared<Button>(rect_make(0, 0, 80, 40));
  button->setTitle("WWW", kControlStateNormal);
  button->setTitleFont(UIFont::fontWithName("EtelkaText-Bold", 24));
  button->setTitleColor(Color::rgba(1, 1, 1, 1), kControlStateNormal);
  auto under = std::make_shared<View>(button->bounds());
  under->setBackgroundColor(Color::rgba(0, 0, 1, 1));
  // The title label is itself a subview of the button, so other views can be ordered against it.
  button->insertSubviewBelowSubview(under, *button->titleLabel());
  // Draws the button anew at each call, so it sees the present order of the views. Pixels on the
  // letters' soft edges are mostly too far from white to count.
  auto white = [&] {
    auto image = subtree_raster(*button);
    int count = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 80; ++x) count += near(image->pixelAt(x, y), kWhite);
    }
    return count;
  };
  EXPECT_GT(white(), 40);
  // The blue view is opaque and as large as the button, so in front it hides the whole title.
  button->bringSubviewToFront(*under);
  EXPECT_EQ(white(), 0);
}

TEST_F(ControlDrawingTest, SliderTracksMeetUnderTheThumb) {
  Slider slider(rect_make(0, 0, 120, 20));
  slider.setMinimumTrackImage(solid(6, 6, kRed), kControlStateNormal);
  slider.setMaximumTrackImage(solid(6, 6, kBlue), kControlStateNormal);
  slider.setThumbImage(solid(20, 20, kGreen), kControlStateNormal);
  slider.setValue(0.5f);
  auto image = raster(slider);
  ASSERT_NE(image, nullptr);
  // A copy of the rectangle at value 0.5, kept to find the same spot after the thumb has moved.
  Rect thumb = slider.thumbRect();
  EXPECT_TRUE(near(image->pixelAt(static_cast<int>(thumb.minX()) - 5, 10), kRed));
  EXPECT_TRUE(near(image->pixelAt(static_cast<int>(thumb.maxX()) + 5, 10), kBlue));
  EXPECT_TRUE(near(image->pixelAt(static_cast<int>(thumb.midX()), 10), kGreen));
  // A track 6 points high, centred in 20, leaves row 2 empty.
  EXPECT_EQ(image->pixelAt(5, 2).a, 0);  // the track is only as high as its image

  uint64_t version = slider.contentVersion();
  slider.setValue(0.1f);
  EXPECT_NE(slider.contentVersion(), version);
  // The spot just left of the old thumb was on the minimum track. At 0.1 the thumb lies further
  // left, so the same spot is now on the maximum track.
  EXPECT_TRUE(near(raster(slider)->pixelAt(static_cast<int>(thumb.minX()) - 5, 10), kBlue));
}

TEST_F(ControlDrawingTest, SegmentedControlShowsEachSegmentInItsState) {
  SegmentedControl control({"", "", ""}, rect_make(0, 0, 90, 20));
  control.setBackgroundImage(solid(4, 4, kBlue), kControlStateNormal);
  control.setBackgroundImage(solid(4, 4, kRed), kControlStateSelected);
  // Set for two normal neighbours only. The border at x = 30 lies between a normal and the
  // selected segment, so the divider seen there is this one used as the fallback.
  control.setDividerImage(solid(2, 4, kGreen), kControlStateNormal, kControlStateNormal);
  control.setSelectedSegmentIndex(1);
  auto image = raster(control);
  ASSERT_NE(image, nullptr);
  // Three segments of 30 points have their middles at 15, 45 and 75.
  EXPECT_TRUE(near(image->pixelAt(15, 10), kBlue));
  EXPECT_TRUE(near(image->pixelAt(45, 10), kRed));
  EXPECT_TRUE(near(image->pixelAt(75, 10), kBlue));
  EXPECT_TRUE(near(image->pixelAt(30, 10), kGreen));  // the divider on the border
}

TEST_F(ControlDrawingTest, TextFieldShowsItsClearButtonOnlyWhenItHasText) {
  TextField field(rect_make(0, 0, 120, 30));
  // Even with Always, an empty field must not show the button.
  field.setClearButtonMode(TextFieldViewMode::Always);
  Rect clear = field.clearButtonRect();
  // Looks 4 pixels left of the middle of the button's rectangle and takes an almost opaque pixel
  // with a medium red value for its grey.
  auto grey_at_clear = [&] {
    UIImage::Pixel p =
        raster(field)->pixelAt(static_cast<int>(clear.midX()) - 4, static_cast<int>(clear.midY()));
    return p.a > 200 && p.r > 100 && p.r < 200;
  };
  EXPECT_FALSE(grey_at_clear());
  field.setText("name");
  EXPECT_TRUE(grey_at_clear());
}

// A field framed by an icon on its left.
class IconField : public TextField {
 public:
  using TextField::TextField;
  // Moves the left edge by 30 and takes 30 off the width, so the right edge stays where it was.
  Rect textRectForBounds(const Rect& bounds) const override {
    Rect area = TextField::textRectForBounds(bounds);
    return rect_make(area.minX() + 30, area.minY(), area.size.width - 30, area.size.height);
  }
};

TEST_F(ControlDrawingTest, TextFieldTextStaysInItsRectAndKeepsItsEndInSightWhileTyping) {
  auto field = std::make_shared<IconField>(rect_make(0, 0, 160, 30));
  field->setFont(UIFont::fontWithName("EtelkaText", 16));
  field->setTextColor(Color::rgba(0, 0, 0, 1));
  field->setTintColor(Color::rgba(0, 0, 1, 1));
  // Much wider than the text area, so the field has to choose which part to show.
  field->setText("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMIIII");
  // Columns with ink from the text (dark) or the caret (blue).
  auto ink = [&](int x0, int x1, bool caret) {
    auto image = raster(*field);
    int count = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = x0; x < x1; ++x) {
        UIImage::Pixel p = image->pixelAt(x, y);
        bool blue = p.a > 200 && p.b > 200 && p.r < 60;
        bool dark = p.a > 100 && p.b < 100;
        count += caret ? blue : dark;
      }
    }
    return count;
  };
  EXPECT_EQ(ink(0, 30, false), 0);  // never over the icon
  EXPECT_GT(ink(30, 60, false), 0);
  // Editing: the end ("IIII", then the caret) shows at the right edge.
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(ink(0, 30, false), 0);
  EXPECT_GT(ink(140, 160, true), 0);
  // No blue further left: the caret stands at the end of the text, and the text has moved left to
  // bring it into view.
  EXPECT_EQ(ink(30, 140, true), 0);
  field->resignFirstResponder();
}

TEST_F(ControlDrawingTest, ListCellShowsItsSelectionColourWhileHighlightedOrSelected) {
  ListCell cell(rect_make(0, 0, 40, 10));
  cell.setBackgroundColor(Color::rgba(0, 0, 1, 1));
  cell.setSelectionColor(Color::rgba(1, 0, 0, 1));
  EXPECT_TRUE(near(raster(cell)->pixelAt(20, 5), kBlue));
  cell.setHighlighted(true);
  EXPECT_TRUE(near(raster(cell)->pixelAt(20, 5), kRed));
  // Cleared before selecting, so the last check shows that being selected is enough by itself.
  cell.setHighlighted(false);
  cell.setSelected(true);
  EXPECT_TRUE(near(raster(cell)->pixelAt(20, 5), kRed));
}

}  // namespace
