// The garage's paint column over the fixture car U1 (paints: "sunset" 1.2 first, "plain", "half" at
// 0.5 and "gold" 1.5 from level 8) in the garage under the root controller on the hand-driven clock:
// the pages, the opening page and the car's preview, activation as the saved profile sees it.
#include "app/garage/garage_paint_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/garage/garage_paint_view_skin.h"
#include "app/garage/garage_upgrade_button.h"
#include "common/sound/sound.h"
#include "tests/app/garage/garage_screen_fixture.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace garage_paints {

using namespace garage_screen;

constexpr const char* kCar = "U1";

class GaragePaintViewTest : public GarageScreenTest {
 protected:
  // The sound bank has to exist before a test reads its effect counters, and the car has to be
  // owned before the garage opens on it.
  GaragePaintViewTest() {
    sound_init();
    sound_set_sfx_volume(1);
    own(kCar);
  }
  ~GaragePaintViewTest() override {
    // Lets go of the garage while the sound system still exists. Left to the member's own
    // destruction, it would go only after sound_destroy.
    garage.reset();
    sound_destroy();
  }

  // Unlocks first, then activates, without asking for the level the paint needs.
  static void activate(const std::string& paint) {
    TDPlayer::currentPlayer().unlockPaint(paint, kCar);
    TDPlayer::currentPlayer().setActivePaint(paint, kCar);
  }
  // Runs just past the length of one page slide, so a started move has ended and its page has been
  // previewed.
  void settle() { loop.advance(GarageColumnPanel::kPageSeconds + 0.02); }
  // The garage on U1 in the paint state; `settled`: the column has arrived.
  std::shared_ptr<GaragePaintView> openPanel(bool settled = true) {
    garage = openOn(kCar);
    garage->paintCar();
    if (settled) settle();
    return std::dynamic_pointer_cast<GaragePaintView>(garage->paintView());
  }
  // A wrong index or page type throws here, so the test fails instead of using a bad reference.
  static GaragePaintViewSkin& page(const GaragePaintView& panel, int k) {
    return dynamic_cast<GaragePaintViewSkin&>(*panel.pages().at(static_cast<size_t>(k)));
  }
  // A page as the player reads it: the shown texts and the button.
  static std::string shown(const GaragePaintViewSkin& skin) {
    // Joins only what is visible. The plain paint in use has no bonus and no button, so it reads
    // "STANDARD PAINT | ACTIVE PAINT".
    std::string text = skin.captionLabel()->text();
    if (!skin.xpLabel()->text().empty()) text += " | " + skin.xpLabel()->text();
    if (!skin.noteLabel()->isHidden()) text += " | " + skin.noteLabel()->text();
    if (!skin.actionButton()->isHidden())
      text += " | [" + skin.actionButton()->titleForState(kControlStateNormal) + "]";
    return text;
  }
  // Searches the scene's calls from the newest back for one starting with "paint " and cuts off
  // those six characters, leaving the file name. It is empty if no paint was ever set.
  std::string lastPaint() const {
    for (auto call = sceneCalls->rbegin(); call != sceneCalls->rend(); ++call)
      if (call->rfind("paint ", 0) == 0) return call->substr(6);
    return "";
  }

  // Held here so that the garage outlives openPanel, and so that the destructor can release it in
  // time.
  std::shared_ptr<GarageViewController> garage;
};

struct PaintPagesRow {
  const char* name;
  // Counted from zero: 0 is player level 1 and 7 is player level 8, the level that unlocks the
  // last paint.
  int level;
  const char* active;
  std::vector<std::string> pages;
};

TEST_F(GaragePaintViewTest, PagesShowTheBonusTheLockAndTheActivePaint) {
  const std::vector<PaintPagesRow> rows = {
      {"level 1, the plain paint active",
       0,
       "plain",
       {"STANDARD PAINT | 1.2X | [ACTIVATE]", "STANDARD PAINT | ACTIVE PAINT", "XP BOOST | 0.5X | [ACTIVATE]",
        "XP BOOST | 1.5X | Reach PLAYER LEVEL 8\nto unlock this paint"}},
      {"level 8, the bonus paint active",
       7,
       "half",
       {"STANDARD PAINT | 1.2X | [ACTIVATE]", "STANDARD PAINT | [ACTIVATE]", "XP BOOST | 0.5X | ACTIVE PAINT",
        "XP BOOST | 1.5X | [ACTIVATE]"}},
      {"an active key that names no paint",
       0,
       "",
       {"STANDARD PAINT | 1.2X | [ACTIVATE]", "STANDARD PAINT | [ACTIVATE]", "XP BOOST | 0.5X | [ACTIVATE]",
        "XP BOOST | 1.5X | Reach PLAYER LEVEL 8\nto unlock this paint"}},
  };
  for (const PaintPagesRow& row : rows) {
    SCOPED_TRACE(row.name);
    // A new profile for each row keeps the paints unlocked by one row out of the next. The car
    // given in the constructor belonged to the old profile, so it is added again.
    TDPlayer& player = freshProfile();
    player.saveCareerMilestone("gotFunds");
    own(kCar);
    setLevel(row.level);
    if (*row.active) activate(row.active);
    std::shared_ptr<GaragePaintView> panel = openPanel();
    ASSERT_TRUE(panel);
    // The page count has to match before the loop below asks for pages by index.
    ASSERT_EQ(panel->pages().size(), row.pages.size());
    for (size_t k = 0; k < row.pages.size(); ++k)
      EXPECT_EQ(shown(page(*panel, static_cast<int>(k))), row.pages[k]) << k;
    EXPECT_TRUE(page(*panel, 0).car()->image()) << "the paint's thumbnail";
    // With no active paint to open on, the column starts at the first page.
    if (!*row.active) {
      EXPECT_EQ(panel->displayedIndex(), 0);
    }
    // Closes the paint column and leaves the garage before the next row replaces the profile.
    garage->back();
    settle();
    leave(garage);
  }
}

TEST_F(GaragePaintViewTest, OpensOnTheActivePaintFromAboveAndPreviewsEachPageItSettlesOn) {
  activate("half");
  std::shared_ptr<GaragePaintView> panel = openPanel(false);
  ASSERT_TRUE(panel);
  const float height = panel->scrollView()->bounds().size.height;
  EXPECT_FLOAT_EQ(panel->scrollView()->contentOffset().y, height) << "one page above";
  settle();
  // "half" is the third paint, index 2, so the column comes to rest two page heights down, rounded
  // down to a whole point.
  EXPECT_FLOAT_EQ(panel->scrollView()->contentOffset().y, std::floor(2 * height));
  EXPECT_EQ(panel->displayedIndex(), 2);
  EXPECT_EQ(lastPaint(), "car_t1c2_default.plz");

  // The locked bonus paint is shown on the car too, with its note and no button.
  const uint32_t slides = sound_bank.effect_starts[SOUND_UI_SLIDE_TINY];
  panel->moveDown();
  settle();
  // One move makes one slide sound, and none is added on arrival.
  EXPECT_EQ(sound_bank.effect_starts[SOUND_UI_SLIDE_TINY], slides + 1);
  EXPECT_EQ(panel->displayedIndex(), 3);
  EXPECT_EQ(lastPaint(), "car_t1c1_classic.plz");
  EXPECT_TRUE(page(*panel, 3).actionButton()->isHidden());
  EXPECT_FALSE(panel->downButton()->isEnabled());
  // Five pages above the top would be index -5; updatePage has to hold it at 0, the first page.
  panel->scrollView()->setContentOffset({0, -5 * height});
  panel->updatePage();
  EXPECT_EQ(panel->displayedIndex(), 0);
  EXPECT_FALSE(panel->upButton()->isEnabled());

  // Leaving shows the active paint on the car again.
  garage->back();
  settle();
  EXPECT_EQ(garage->paintView(), nullptr);
  EXPECT_EQ(lastPaint(), "car_t1c2_default.plz");
}

TEST_F(GaragePaintViewTest, ActivateUnlocksOnceSavesAndReturnsToTheCarsInOneTap) {
  activate("plain");
  std::shared_ptr<GaragePaintView> panel = openPanel();
  // From "plain" at index 1, one page down is "half" at index 2.
  panel->moveDown();
  settle();
  ASSERT_EQ(panel->displayedIndex(), 2);
  page(*panel, 2).actionButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(shown(page(*panel, 2)), "XP BOOST | 0.5X | ACTIVE PAINT");
  // The garage is back in the car list state at once, while the column is still sliding out. Only
  // after settle is the paint view gone.
  EXPECT_EQ(garage->viewState(), GarageViewController::kCarList);
  settle();
  EXPECT_EQ(garage->paintView(), nullptr);
  EXPECT_EQ(lastPaint(), "car_t1c2_default.plz");

  TDPlayer& saved = reloaded();
  EXPECT_EQ(saved.getActivePaintOnCar(kCar), "half");
  const Json& unlocked = saved.garage()[kCar]["paint_lock"];
  // Activating also unlocks, and the key must be listed once in the saved profile, not twice.
  EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), Json("half")), 1);
}

TEST_F(GaragePaintViewTest, ACarWithoutPaintsShowsNoPageAndPreviewsNothing) {
  Json cars = TDFleet::fleet().cars();
  // Empties only this car's paints in a copy of the fleet, which then replaces the fleet before
  // the garage opens.
  cars[kCar]["model"]["paint"] = Json::object();
  TDFleet::fleet().setCars(cars);
  std::shared_ptr<GaragePaintView> panel = openPanel(false);
  ASSERT_TRUE(panel);
  // Counted before the column arrives, because arriving on a page is what sets off a preview.
  const size_t calls = sceneCalls->size();
  settle();
  EXPECT_TRUE(panel->pages().empty());
  EXPECT_FALSE(panel->upButton()->isEnabled());
  EXPECT_FALSE(panel->downButton()->isEnabled());
  panel->moveDown();
  panel->moveUp();
  settle();
  // With no pages, the moves and this update must neither change the index nor reach the scene.
  panel->updatePage();
  EXPECT_EQ(sceneCalls->size(), calls) << "nothing previewed";
  EXPECT_EQ(panel->displayedIndex(), 0);
}

}  // namespace garage_paints
}  // namespace
