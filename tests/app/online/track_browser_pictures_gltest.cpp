// The track browser as drawn on a phone and a tablet: the featured list of three cards, the list menu
// open over it, and the empty-list text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/online/track_browser_cell.h"
#include "app/online/track_browser_menu.h"
#include "app/online/track_browser_screen.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/preview_view.h"
#include "tests/app/editor/browser_pictures.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace track_browser_pictures {

using namespace browser_pictures;

bool accent(const UIImage::Pixel& p) { return near(p, 0x2AD5FA, 30); }
bool any(const UIImage::Pixel&) { return true; }

Json featured_track(int id, const char* title, int theme, int rating) {
  return {{"id", id},       {"title", title},   {"author", "Ann"},
          {"city", "Oslo"}, {"country", "NO"},  {"length", 2400},
          {"theme", theme}, {"rating", rating}, {"road_data", Json::array({bent_road()}).dump()}};
}

class TrackBrowserPicturesTest : public BrowserPicturesFixture<TrackBrowserScreen> {
 protected:
  void SetUp() override {
    BrowserPicturesFixture<TrackBrowserScreen>::SetUp();
    world.shell->networkReachable = true;
    makeScreen();
  }
  void showFeatured() {
    showFeatured(Json::array({featured_track(1, "Pine Run", 1, 3), featured_track(2, "Frost Bend", 2, 5),
                              featured_track(3, "Red Dust", 3, 0)}));
  }
  void showFeatured(const Json& tracks) {
    world.shell->featured = tracks.dump();
    screen->show();
    loop.advance(0.7);
    screen->colView()->layoutIfNeeded();
  }
  std::shared_ptr<TrackBrowserCell> cellAt(int index) const {
    return std::dynamic_pointer_cast<TrackBrowserCell>(screen->colView()->cellForItemAtIndexPath({0, index}));
  }
};

TEST_P(TrackBrowserPicturesTest, TheFeaturedListShowsThreeCardsInTheirThemes) {
  showFeatured();
  std::shared_ptr<UIImage> image = draw(*root, "track_browser_featured");
  ASSERT_TRUE(image);
  // The light caption tab with the dark caption, the menu button's accent tab.
  EXPECT_GT(ink(*image, pixelsOf(*screen->captionBg()), light).count, 200);
  EXPECT_GT(ink(*image, pixelsOf(*screen->caption()), dark).count, 30);
  EXPECT_GT(ink(*image, pixelsOf(*screen->menuButton()), accent).count, 100);
  const std::function<bool(const UIImage::Pixel&)> looks[] = {greenish, pale_blue, orange};
  int cardsInSight = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto cell = cellAt(i);
    ASSERT_TRUE(cell);
    const Rect card = pixelsOf(*cell->bg());
    if (card.origin.x + card.size.width / 2 > static_cast<float>(image->pixelWidth())) continue;
    ++cardsInSight;
    EXPECT_GT(coverage(*image, card, looks[i]), 0.25f);
    // The title tab, the number and the white road outline.
    EXPECT_GT(ink(*image, clipped(*image, pixelsOf(*cell->titleLabel())), any).count, 50);
    EXPECT_GT(ink(*image, clipped(*image, pixelsOf(*cell->previewView())), light).count, 30);
    // The NEW badge of a track never raced.
    EXPECT_GT(ink(*image, clipped(*image, pixelsOf(*cell->newBg())), any).count, 50);
  }
  EXPECT_GE(cardsInSight, 2);
  // Three lit stars on the first card: its winter neighbour's five are all lit.
  auto first = cellAt(0);
  const auto& stars = first->rating()->subviews();
  ASSERT_EQ(stars.size(), 5u);
  EXPECT_GT(ink(*image, pixelsOf(*stars[0]), [](const UIImage::Pixel& p) { return !dark(p); }).count, 10);
  EXPECT_GT(ink(*image, pixelsOf(*stars[4]), dark).count, 10);
  // The outline reports its surfaces while it draws; the next picture shows them under it.
  EXPECT_EQ(first->detailsLabel()->text(), "100% ASPHALT");
  std::shared_ptr<UIImage> again = draw(*root, "track_browser_featured");
  const Rect details = pixelsOf(*first->detailsLabel());
  const auto pale = [](const UIImage::Pixel& p) { return p.r > 150 && p.g > 150; };
  EXPECT_GT(ink(*again, details, pale).count, ink(*image, details, pale).count + 20);
}

// The average colour of the area.
UIImage::Pixel mean_colour(const UIImage& image, const Rect& area) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      r += p.r, g += p.g, b += p.b, ++n;
    }
  }
  if (n == 0) return {};
  return {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 255};
}

// The card's picture right of its number, in the number's rows: what the number and the stars stand on.
UIImage::Pixel ground_by_number(const UIImage& image, const Rect& card, const Rect& number) {
  return mean_colour(image, rect_make(card.minX() + card.size.width * 0.3f, number.minY(),
                                      card.size.width * 0.1f, number.size.height));
}

// A test for pixels that stand apart from the colour: more than 120 apart over the three channels.
PixelTest apart_from(const UIImage::Pixel& colour) {
  return [colour](const UIImage::Pixel& p) {
    return std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) > 120;
  };
}

TEST_P(TrackBrowserPicturesTest, ADesertCardsNumberAndStarsStandOutAndClearTheRibbon) {
  showFeatured(Json::array({featured_track(1, "Red Dust", 3, 4), featured_track(2, "Pine Run", 1, 5)}));
  std::shared_ptr<UIImage> image = draw(*root, "track_browser_desert");
  ASSERT_TRUE(image);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "desert" : "forest");
    auto cell = cellAt(i);
    ASSERT_TRUE(cell);
    const Rect card = clipped(*image, pixelsOf(*cell->bg()));
    ASSERT_GT(card.size.width, 0);
    // The sand, grass or snow the number and the stars stand on: the card's picture between them.
    const Rect number = pixelsOf(*cell->numberLabel());
    const UIImage::Pixel ground = ground_by_number(*image, card, number);
    EXPECT_GT(ink(*image, number, apart_from(ground)).count, 20) << "the place number";
    const auto& stars = cell->rating()->subviews();
    ASSERT_EQ(stars.size(), 5u);
    const int lit = i == 0 ? 4 : 5;
    for (int star = 0; star < lit; ++star) {
      EXPECT_GT(ink(*image, pixelsOf(*stars[static_cast<size_t>(star)]), apart_from(ground)).count, 10)
          << "lit star " << star;
    }
    // Nothing of the ribbon within a point of the fifth star.
    const float point = static_cast<float>(image->pixelWidth()) / static_cast<float>(TorvandaController::w());
    const Rect fifth = pixelsOf(*stars[4]);
    const Rect around = rect_make(fifth.minX() - point, fifth.minY() - point, fifth.size.width + 2 * point,
                                  fifth.size.height + 2 * point);
    EXPECT_EQ(
        ink(*image, clipped(*image, around), [](const UIImage::Pixel& p) { return near(p, 0xFFC62B, 40); })
            .count,
        0)
        << "the NEW ribbon";
  }
  // The desert's unlit star looks unlike its lit ones.
  auto desert = cellAt(0);
  const auto& stars = desert->rating()->subviews();
  const UIImage::Pixel litStar = mean_colour(*image, pixelsOf(*stars[0]));
  const UIImage::Pixel unlitStar = mean_colour(*image, pixelsOf(*stars[4]));
  EXPECT_GT(std::abs(litStar.r - unlitStar.r) + std::abs(litStar.g - unlitStar.g) +
                std::abs(litStar.b - unlitStar.b),
            40);
}

// The relative luminance of a pixel's colour, as a contrast ratio reads it.
float luminance(const UIImage::Pixel& p) {
  const auto linear = [](uint8_t channel) {
    const float c = static_cast<float>(channel) / 255;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(p.r) + 0.7152f * linear(p.g) + 0.0722f * linear(p.b);
}

// A test for pixels that contrast with the colour by 3 to 1 at least, as large text must to be read.
PixelTest contrasting_with(const UIImage::Pixel& colour) {
  const float ground = luminance(colour);
  return [ground](const UIImage::Pixel& p) {
    const float ink = luminance(p);
    return (std::max(ink, ground) + 0.05f) / (std::min(ink, ground) + 0.05f) >= 3;
  };
}

// On the light pictures of snow and sand, what the card writes straight on them reads.
TEST_P(TrackBrowserPicturesTest, AWinterOrDesertCardWritesOnItsPictureInInkThatReads) {
  showFeatured(Json::array({featured_track(1, "Frost Hollow", 2, 3), featured_track(2, "Red Dust", 3, 3)}));
  draw(*root, "track_browser_themes");
  // The outline reports its surfaces while it draws; the next picture shows them.
  std::shared_ptr<UIImage> image = draw(*root, "track_browser_themes");
  ASSERT_TRUE(image);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "winter" : "desert");
    auto cell = cellAt(i);
    ASSERT_TRUE(cell);
    const Rect card = clipped(*image, pixelsOf(*cell->bg()));
    ASSERT_EQ(card.size.width, pixelsOf(*cell->bg()).size.width) << "in sight";
    // The number and the stars stand on the picture between them.
    const Rect number = pixelsOf(*cell->numberLabel());
    const UIImage::Pixel top = ground_by_number(*image, card, number);
    EXPECT_GT(ink(*image, number, contrasting_with(top)).count, 15) << "the place number";
    const auto& stars = cell->rating()->subviews();
    ASSERT_EQ(stars.size(), 5u);
    for (size_t star = 0; star < 3; ++star)
      EXPECT_GT(ink(*image, pixelsOf(*stars[star]), contrasting_with(top)).count, 10) << "lit star " << star;
    // Each line over the picture where it is written.
    for (const auto& label : {cell->locationLabel(), cell->lengthLabel(), cell->detailsLabel()}) {
      SCOPED_TRACE(label->text());
      ASSERT_FALSE(label->text().empty());
      const Rect area = clipped(*image, pixelsOf(*label));
      EXPECT_GT(ink(*image, area, contrasting_with(mean_colour(*image, area))).count, 15);
    }
  }
}

TEST_P(TrackBrowserPicturesTest, TheOpenMenuMarksTheFeaturedRowOverADimmedList) {
  showFeatured();
  std::shared_ptr<UIImage> before = draw(*root, "track_browser_before_menu");
  screen->showMenu();
  loop.advance(0.35);
  std::shared_ptr<UIImage> image = draw(*root, "track_browser_menu");
  ASSERT_TRUE(image);
  const auto& items = screen->menu()->menuItems();
  ASSERT_EQ(items.size(), 8u);
  const Rect current = pixelsOf(*items[0].button);
  EXPECT_GT(ink(*image, current, accent).count,
            static_cast<int>(0.5f * current.size.width * current.size.height));
  for (size_t i = 1; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(ink(*image, pixelsOf(*items[i].button), light).count, 20) << "its title";
    EXPECT_EQ(ink(*image, pixelsOf(*items[i].button), accent).count, 0);
  }
  const Rect plate = pixelsOf(*screen->captionBg());
  EXPECT_LT(ink(*image, plate, light).count, ink(*before, plate, light).count / 4);
}

TEST_P(TrackBrowserPicturesTest, AnEmptyListShowsItsTextCentred) {
  screen->show();
  loop.advance(0.7);
  ASSERT_TRUE(screen->emptyLabel());
  std::shared_ptr<UIImage> image = draw(*root, "track_browser_empty");
  ASSERT_TRUE(image);
  const Rect label = pixelsOf(*screen->emptyLabel());
  EXPECT_NEAR(label.origin.x + label.size.width / 2, static_cast<float>(image->pixelWidth()) / 2, 2);
  EXPECT_GT(ink(*image, label, light).count, 100) << "the text";
  EXPECT_GT(ink(*image, label, dark).count, static_cast<int>(0.3f * label.size.width * label.size.height));
}

INSTANTIATE_TEST_SUITE_P(Devices, TrackBrowserPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace track_browser_pictures
}  // namespace
