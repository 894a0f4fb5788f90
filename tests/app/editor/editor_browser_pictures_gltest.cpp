// The own-track browser and the publish checklist as drawn on a phone and a tablet: the New panel,
// the cards of three own tracks, the open list menu, and a failed and a passed checklist.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/editor/editor_browser_cell.h"
#include "app/editor/editor_browser_menu.h"
#include "app/editor/editor_browser_screen.h"
#include "app/editor/publish_alert.h"
#include "app/player/database.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/colored_quad.h"
#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/editor/browser_pictures.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace editor_browser_pictures {

using namespace browser_pictures;

bool bluish(const UIImage::Pixel& p) { return p.b > p.r + 30 && p.b > 120; }
// Within 70 steps of (42, 213, 250) in each channel, loose enough for the softened edges of thin
// text; the filled buttons are tested with 30.
bool accent(const UIImage::Pixel& p) { return near(p, 0x2AD5FA, 70); }
bool bright(const UIImage::Pixel& p) { return p.r > 140 && p.g > 140 && p.b > 140; }

class BrowserPicturesTest : public BrowserPicturesFixture<EditorBrowserScreen> {
 protected:
  // The screen is made before a test adds its tracks, so it has to read them later, when the list
  // is shown.
  void SetUp() override {
    BrowserPicturesFixture<EditorBrowserScreen>::SetUp();
    makeScreen();
  }
  // Stores an own track and answers its id. A complete one has a city, a time and a ghost; an
  // incomplete one has an empty city and neither time nor ghost, which is what the checklist test
  // needs for its failed rows. The country is set in both cases.
  int addTrack(const char* title, const char* theme, bool complete) {
    // The explicit array keeps the single road inside a list; plain braces around one JSON value
    // can be read as the value itself.
    const Json document = {{"theme", theme}, {"area", {2, 2}}, {"road", Json::array({bent_road()})}};
    Json values = {
        {"title", title}, {"data", document.dump()}, {"city", complete ? "Oslo" : ""}, {"country", "NO"}};
    const int id = static_cast<int>(Database::sharedDatabase().insertConstructionTrack(values));
    // The record is added by an update of the stored row, with the ghost as JSON text like the
    // document above.
    if (complete) {
      Database::sharedDatabase().updateConstructionTrackWithId(
          id,
          {{"time", 6150}, {"ghost", Json{{"checkpoints", {1}}, {"replay", "[]"}, {"car_data", {}}}.dump()}});
    }
    return id;
  }
};

TEST_P(BrowserPicturesTest, TheNewPanelShowsItsCaptionChoosersAndButtons) {
  screen->show();
  // Slightly longer than the 0.61 s that the browser fixture allows for the fades, so the panel is
  // drawn at rest.
  loop.advance(0.7);
  std::shared_ptr<UIImage> image = draw(*root, "editor_browser_new");
  ASSERT_TRUE(image);
  // The light caption plate with the dark caption on it.
  EXPECT_GT(ink(*image, pixelsOf(*screen->captionBg()), light).count, 200);
  // Dark pixels are counted within the caption's own rectangle, so the light plate around them
  // adds nothing.
  EXPECT_GT(ink(*image, pixelsOf(*screen->caption()), dark).count, 30);
  // The choosers' texts, CREATE in blue, TUTORIAL in green, the figure beside it.
  EXPECT_GT(ink(*image, pixelsOf(*screen->themeSelect()->countLabel()), accent).count, 20);
  EXPECT_GT(ink(*image, pixelsOf(*screen->areaSelect()->countLabel()), accent).count, 20);
  EXPECT_GT(ink(*image, pixelsOf(*screen->startButton()), bluish).count, 200);
  EXPECT_GT(ink(*image, pixelsOf(*screen->tutorialButton()), greenish).count, 200);
  EXPECT_GT(ink(*image, pixelsOf(*screen->builder()),
                [](const UIImage::Pixel& p) { return p.r > 180 && p.b < 120; })
                .count,
            20);
  // The menu button's accent.
  EXPECT_GT(ink(*image, pixelsOf(*screen->menuButton()),
                [](const UIImage::Pixel& p) { return near(p, 0x2AD5FA, 30); })
                .count,
            100);
}

TEST_P(BrowserPicturesTest, CardsShowTheirThemesNumbersAndRoads) {
  addTrack("Pine Run", "theme1", true);
  addTrack("Frost Bend", "theme2", true);
  addTrack("Red Dust", "theme3", true);
  screen->show();
  screen->setListType(kOwnTrackListConstruction);
  loop.advance(0.7);
  // Lays the list out before the drawing and the cell lookups, so that the cells exist for both.
  screen->colView()->layoutIfNeeded();
  std::shared_ptr<UIImage> image = draw(*root, "editor_browser_cards");
  ASSERT_TRUE(image);
  // Newest first: the outback, winter and forest cards.
  const std::function<bool(const UIImage::Pixel&)> looks[] = {orange, pale_blue, greenish};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto cell =
        std::dynamic_pointer_cast<EditorBrowserCell>(screen->colView()->cellForItemAtIndexPath({0, i}));
    ASSERT_TRUE(cell);
    // Coverage is the share of the part inside the picture, so a card cut by the right or bottom
    // edge is judged by what is visible. A card wholly beyond that edge gives 0 and fails.
    EXPECT_GT(coverage(*image, pixelsOf(*cell->bg()), looks[i]), 0.3f);
    // The title tab and the number in the theme's colours, the road outline in white.
    EXPECT_GT(ink(*image, pixelsOf(*cell->titleLabel()), [](const UIImage::Pixel&) { return true; }).count,
              50);
    const Rect outline = pixelsOf(*cell->previewView());
    // The road is looked for only if the preview ends within the picture's width, as a cut preview
    // may have most of its outline outside.
    if (outline.maxX() <= static_cast<float>(image->pixelWidth())) {
      EXPECT_GT(ink(*image, outline, light).count, 30);
    }
  }
}

TEST_P(BrowserPicturesTest, TheOpenMenuMarksTheCurrentListOverADarkenedScreen) {
  screen->show();
  loop.advance(0.7);
  // Drawn with the menu still closed, as the measure for the darkening checked at the end.
  std::shared_ptr<UIImage> before = draw(*root, "editor_browser_before_menu");
  screen->showMenu();
  loop.advance(0.35);
  std::shared_ptr<UIImage> image = draw(*root, "editor_browser_menu");
  ASSERT_TRUE(image);
  // The entry at index 0 belongs to the list shown at the start, and the one at index 2 stands for
  // the entries that are not current. More than half of the current button has to be in the accent
  // colour: for a button of 200 by 60 pixels, over 6000.
  const auto& items = screen->menu()->menuItems();
  // The current list's entry in the accent colour, the others on the grey panel with light titles.
  EXPECT_GT(
      ink(*image, pixelsOf(*items[0].button), [](const UIImage::Pixel& p) { return near(p, 0x2AD5FA, 30); })
          .count,
      static_cast<int>(0.5f * pixelsOf(*items[0].button).size.width *
                       pixelsOf(*items[0].button).size.height));
  EXPECT_GT(ink(*image, pixelsOf(*items[2].button), light).count, 20);
  EXPECT_EQ(
      ink(*image, pixelsOf(*items[2].button), [](const UIImage::Pixel& p) { return near(p, 0x2AD5FA, 30); })
          .count,
      0);
  // The overlay darkens the caption plate.
  const Rect plate = pixelsOf(*screen->captionBg());
  // Fewer than a quarter of the light pixels may remain: with 400 before, at most 99 now.
  EXPECT_LT(ink(*image, plate, light).count, ink(*before, plate, light).count / 4);
}

TEST_P(BrowserPicturesTest, TheChecklistMarksFailedAndPassedRows) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    // The incomplete track has a three-letter title, no city and no record, which accounts for the
    // three red rows; its type is still accepted.
    const int id = addTrack(complete ? "Quarry Loop" : "Abc", "theme1", complete);
    // The alert gets the row as read back from the database, so the checklist works on stored
    // values.
    auto alert = std::make_shared<PublishAlert>(Database::sharedDatabase().getConstructionTrackForId(id));
    world.shell->showAlertView(alert, PublishAlert::kActionPublishing);
    loop.advance(0.3);
    // The visible cells read below come from this layout.
    alert->table()->layoutIfNeeded();
    std::shared_ptr<UIImage> image =
        draw(*root, complete ? "publish_checklist_passed" : "publish_checklist_failed");
    ASSERT_TRUE(image);
    EXPECT_GT(ink(*image, pixelsOf(*alert->captionLabel()), light).count, 100);
    int red = 0, green = 0;
    // Sums the icon colours over the visible rows. The two colours lie 240 steps apart in green,
    // so with a tolerance of 40 no pixel counts for both.
    for (const auto& cell : alert->table()->visibleCells()) {
      const Rect icon = pixelsOf(*std::static_pointer_cast<PublishAlertCell>(cell)->icon());
      red += ink(*image, icon, [](const UIImage::Pixel& p) { return near(p, 0xFE0D01, 40); }).count;
      green += ink(*image, icon, [](const UIImage::Pixel& p) { return near(p, 0xCBFD31, 40); }).count;
      EXPECT_GT(
          ink(*image, pixelsOf(*std::static_pointer_cast<PublishAlertCell>(cell)->valueLabel()), light).count,
          20);
    }
    // Failed: title, location and record red, the type green; passed: all four green.
    EXPECT_EQ(red > 0, !complete);
    // Holds in both passes, because the type's row is green even in the failed list; it is the red
    // count that tells the two apart.
    EXPECT_GT(green, 0);
    EXPECT_GT(ink(*image, pixelsOf(*alert->noteLabel()), bright).count, 30);
    // Taken away so that the second pass does not draw its alert together with this one.
    alert->removeFromSuperview();
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, BrowserPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Searching backwards from position 0 can match only at the start, so
                           // this asks whether the model begins with "iPad". The name thus does
                           // not depend on the order of the values, and it avoids the model's
                           // comma, which a test name may not hold.
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace editor_browser_pictures
}  // namespace
