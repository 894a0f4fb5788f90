// The track browser as drawn on a phone and a tablet: the featured list of three cards, the list menu
// open over it, and the empty-list text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/online/track_browser_cell.h"
#include "app/online/track_browser_menu.h"
#include "app/online/track_browser_screen.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/preview_view.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/road_document.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace track_browser_pictures {

bool near(const UIImage::Pixel& p, uint32_t hex, int tolerance) {
  const int r = (hex >> 16) & 0xFF, g = (hex >> 8) & 0xFF, b = hex & 0xFF;
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}
bool light(const UIImage::Pixel& p) { return p.r > 185 && p.g > 185 && p.b > 185; }
bool dark(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
bool greenish(const UIImage::Pixel& p) { return p.g > p.r + 20 && p.g > p.b + 20; }
bool orange(const UIImage::Pixel& p) { return p.r > p.g + 40 && p.g > p.b + 10; }
bool pale_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b >= p.r + 10 && p.g > 120; }
bool accent(const UIImage::Pixel& p) { return near(p, 0x2AD5FA, 30); }
bool any(const UIImage::Pixel&) { return true; }

Json bent_road() {
  return road_dictionary({{{0, 0}, {300, 0}, {500, 200}, {500, 500}, {200, 700}},
                          {{"asphalt"}, {"asphalt"}, {"asphalt"}, {"asphalt"}},
                          0.2f,
                          3.8f,
                          {}});
}

Json featured_track(int id, const char* title, int theme, int rating) {
  return {{"id", id},       {"title", title},   {"author", "Ann"},
          {"city", "Oslo"}, {"country", "NO"},  {"length", 2400},
          {"theme", theme}, {"rating", rating}, {"road_data", Json::array({bent_road()}).dump()}};
}

// The part of `area` inside the picture.
Rect clipped(const UIImage& image, Rect area) {
  area.size.width = std::min(area.maxX(), static_cast<float>(image.pixelWidth())) - area.origin.x;
  area.size.height = std::min(area.maxY(), static_cast<float>(image.pixelHeight())) - area.origin.y;
  return area;
}
float coverage(const UIImage& image, Rect area, const std::function<bool(const UIImage::Pixel&)>& test) {
  area = clipped(image, area);
  if (area.size.width <= 0 || area.size.height <= 0) return 0;
  return static_cast<float>(ink(image, area, test).count) / (area.size.width * area.size.height);
}

class TrackBrowserPicturesTest : public DevicePicturesTest {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    AppShell::setSharedInstance(world.shell);
    root = std::make_shared<View>(rect_make(0, 0, w(), h()));
    root->setBackgroundColor(Color::white(0.25f, 1));
    world.shell->root = root;
    world.shell->networkReachable = true;
    screen = std::make_shared<TrackBrowserScreen>(rect_make(0, 0, w(), h()), world.center);
    root->addSubview(screen);
  }
  void TearDown() override {
    DevicePicturesTest::TearDown();
    root.reset();
    screen.reset();
    controller.reset();
  }
  Rect pixelsOf(const View& view) { return pixels_of(view, *root); }
  void showFeatured() {
    world.shell->featured =
        Json::array({featured_track(1, "Pine Run", 1, 3), featured_track(2, "Frost Bend", 2, 5),
                     featured_track(3, "Red Dust", 3, 0)})
            .dump();
    screen->show();
    loop.advance(0.7);
    screen->colView()->layoutIfNeeded();
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<View> root;
  std::shared_ptr<TrackBrowserScreen> screen;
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
    auto cell =
        std::dynamic_pointer_cast<TrackBrowserCell>(screen->colView()->cellForItemAtIndexPath({0, i}));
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
  auto first = std::dynamic_pointer_cast<TrackBrowserCell>(screen->colView()->cellForItemAtIndexPath({0, 0}));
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
