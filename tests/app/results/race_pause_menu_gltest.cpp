// The pause menu over the root controller on a phone and a tablet: which buttons each race type
// and restart rule offers and where they stand, the slide-in that keeps taps away, hide, CONTROLS,
// the light buttons of a night race, and what the player sees by day, by night and in hot seat.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/multiplayer/party_play.h"
#include "app/options/options_view.h"
#include "app/race/race_view_controller.h"
#include "app/results/race_pause_menu.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "tests/support/hot_seat_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/label.h"

namespace {

// Drives the pause menu by sending touch events to its buttons and running the clock by hand,
// while this recorder notes what the menu tells the race. Layout and button tests read the menu's
// views directly; picture tests draw the whole screen and count bright pixels inside the parts'
// frames. The order matters: the restart rule and the race's daytime are set first, then open()
// builds and shows the menu, and taps count once the slide-in has ended, within 0.35 s. The last
// suite repeats the fixture on tablets alone, where the menu fades in at the centre.
struct RecordingPauseChoices : RacePauseMenuDelegate {
  void pauseMenuDidResume() override { choices.push_back("resume"); }
  void pauseMenuDidRestart() override { choices.push_back("restart"); }
  void pauseMenuDidQuit() override { choices.push_back("quit"); }
  std::vector<std::string> choices;
};

// Strictly above 205 in the three channels, so the soft edges of letters over the dark backing
// largely drop out of the counts.
bool menu_white(const UIImage::Pixel& p) { return p.r > 205 && p.g > 205 && p.b > 205; }
// The frosted backing: a dark veil, a little lighter at night.
float backing_brightness(const UIImage::Pixel& p) { return (p.r + p.g + p.b) / 3.0f; }

class RacePauseMenuTest : public HotSeatPicturesTest {
 protected:
  // Some tests build no overlay or have dropped the menu already, hence the checks. The race is
  // taken off the controller before the base class tears down.
  void TearDown() override {
    if (menu) menu->removeFromSuperview();
    if (overlay) overlay->removeFromSuperview();
    menu.reset();
    controller->setRace(nullptr);
    HotSeatPicturesTest::TearDown();
  }

  // A race of the daytime standing as the controller's race, as the menu reads it.
  void raceAt(const char* daytime) {
    // The race is of type 2 whatever type the menu is given later; the pictures need it for its
    // daytime. Call this before open(), so that the menu finds the race when it is built.
    race = RaceViewController::create({{"race_type", 2},
                                       {"track_type", 1},
                                       {"data_file", "default_track.json"},
                                       {"career_stage", {{"daytime", daytime}}}});
    controller->setRace(race);
  }
  // Pass false for slideIn to stop at the very start of the animation and move the clock in the
  // test. A second call builds a new menu but keeps the overlay, and it does not remove the old
  // menu from the screen.
  void open(int raceType, bool slideIn = true) {
    // The race's darkened overlay under the menu.
    if (!overlay) {
      overlay = std::make_shared<View>(rect_make(0, 0, w(), h()));
      overlay->setBackgroundColor(Color{0.16f, 0.12f, 0.09f, 0.85f});
      controller->view()->addSubview(overlay);
    }
    menu = std::make_shared<RacePauseMenu>(raceType);
    menu->setDelegate(delegate);
    controller->view()->addSubview(menu);
    menu->show();
    if (slideIn) loop.advance(0.35);
  }
  // Goes straight to the button, past any hit testing, so an ignored tap shows that the menu has
  // no action connected at that moment.
  void tap(const std::shared_ptr<TDBlurredButton>& button) {
    button->sendActionsForControlEvents(kControlEventTouchUpInside);
  }
  // Top to bottom. A button the menu does not offer is a null pointer and is skipped. "BACK TO
  // CHECKPOINT" is the restart button under another title.
  std::vector<std::string> titles() const {
    std::vector<std::string> result;
    for (const auto& button :
         {menu->resumeButton(), menu->restartButton(), menu->optionsButton(), menu->quitButton()}) {
      if (button) result.push_back(button->titleForState(kControlStateNormal));
    }
    return result;
  }

  std::shared_ptr<RecordingPauseChoices> delegate = std::make_shared<RecordingPauseChoices>();
  std::shared_ptr<RaceViewController> race;
  std::shared_ptr<RacePauseMenu> menu;
  std::shared_ptr<View> overlay;
};

TEST_P(RacePauseMenuTest, EachRaceTypeAndRestartRuleOffersItsButtonsInOneColumn) {
  // Race type 6 has no CONTROLS, and there the rule decides about the restart button. The unknown
  // rule 7 gives the same buttons as rule 1.
  const struct {
    int raceType;
    int rule;
    std::vector<std::string> titles;
    bool note;
  } rows[] = {
      {2, 3, {"RESUME", "RESTART", "CONTROLS", "QUIT"}, false},  // rule not read outside hot seat
      {1, 2, {"RESUME", "RESTART", "CONTROLS", "QUIT"}, false},
      {8, 1, {"RESUME", "RESTART", "CONTROLS", "QUIT"}, false},
      {6, 1, {"RESUME", "RESTART", "QUIT"}, false},
      {6, 2, {"RESUME", "BACK TO CHECKPOINT", "QUIT"}, false},
      {6, 3, {"RESUME", "QUIT"}, true},
      {6, 7, {"RESUME", "RESTART", "QUIT"}, false},
  };
  const float s = TorvandaController::iphone_scale();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "race type " << row.raceType << ", rule " << row.rule);
    party->setRestartRule(row.rule);
    // The rule is read while the menu is built, so it has to be set beforehand. The menu is not
    // shown here: its layout must be complete, and its alpha 0, straight from construction.
    menu = std::make_shared<RacePauseMenu>(row.raceType);
    EXPECT_EQ(titles(), row.titles);
    EXPECT_EQ(menu->frame(), rect_make(0, 0, w(), h()));
    EXPECT_EQ(menu->alpha(), 0);
    EXPECT_FALSE(menu->isVisible());
    const Point caption = menu->caption()->center();
    EXPECT_EQ(caption, (Point{std::trunc(w() / 2), std::trunc(30 * s)}));
    EXPECT_EQ(menu->caption()->text(), "GAME PAUSED");
    std::vector<std::shared_ptr<TDBlurredButton>> column;
    for (const auto& button :
         {menu->resumeButton(), menu->restartButton(), menu->optionsButton(), menu->quitButton()}) {
      if (button) column.push_back(button);
    }
    for (size_t i = 0; i < column.size(); ++i) {
      // Centres lie 70, 124, 178 and 232 points (scaled) below the caption. With buttons 50 high
      // that leaves gaps of 4. The index counts existing buttons, so the column closes up: without
      // a restart button QUIT moves to 124.
      const float below = 70 + 54 * static_cast<float>(i);
      EXPECT_EQ(column[i]->center(), (Point{caption.x, std::trunc(caption.y + below * s)})) << i;
      EXPECT_EQ(column[i]->bounds().size, (Size{280 * s, 50 * s}));
      EXPECT_TRUE(column[i]->imageForState(kControlStateNormal)) << "icon";
      EXPECT_FALSE(column[i]->light()) << "by day";
    }
    ASSERT_EQ(menu->forbiddenNote() != nullptr, row.note);
    if (row.note) {
      const Label& note = *menu->forbiddenNote();
      EXPECT_EQ(note.text(), "You have disabled restarts in multiplayer race options.");
      EXPECT_EQ(note.center().x, caption.x);
      // This puts the note's top edge 15 scaled points below the caption's centre. RESUME begins
      // at 70 - 25 = 45, so the note has 30 scaled points of height before the check below fails.
      EXPECT_NEAR(note.center().y, caption.y + (30 * s + note.bounds().size.height) / 2, 1);
      EXPECT_LT(note.frame().maxY(), menu->resumeButton()->frame().minY()) << "between caption and RESUME";
    }
  }
}

TEST_P(RacePauseMenuTest, TapsDuringTheSlideInDoNothingAndHideTakesTheActionsAwayAtOnce) {
  open(2, false);
  EXPECT_TRUE(menu->isVisible()) << "at once";
  loop.advance(0.2);
  tap(menu->resumeButton());
  tap(menu->quitButton());
  EXPECT_TRUE(delegate->choices.empty());
  // Completes 0.35 s in all, the time that open() allows for the slide-in.
  loop.advance(0.15);
  EXPECT_EQ(menu->alpha(), 1);
  EXPECT_EQ(menu->center().x, std::trunc(w() / 2));
  tap(menu->resumeButton());
  tap(menu->restartButton());
  tap(menu->quitButton());
  // The menu does not hide itself after a choice, so three taps in a row are reported in order.
  EXPECT_EQ(delegate->choices, (std::vector<std::string>{"resume", "restart", "quit"}));

  menu->hide();
  EXPECT_FALSE(menu->isVisible());
  tap(menu->resumeButton());
  EXPECT_EQ(delegate->choices.size(), 3u) << "no action while fading out";
  loop.advance(0.35);
  EXPECT_EQ(menu->alpha(), 0);
  EXPECT_EQ(menu->superview(), controller->view().get()) << "stays for the next pause";
  // The menu is as wide as the screen, so a centre at w() leaves it half a screen to the right on
  // phones.
  EXPECT_EQ(menu->center().x, isTablet() ? std::trunc(w() / 2) : w()) << "phones slide it back out";

  // The next pause slides in again; a hide during the slide-in leaves the buttons dead.
  menu->show();
  loop.advance(0.1);
  menu->hide();
  // Long enough for the end of the interrupted slide-in to come due; it must not connect the
  // buttons again after hide().
  loop.advance(0.5);
  tap(menu->quitButton());
  EXPECT_EQ(delegate->choices.size(), 3u);
}

TEST_P(RacePauseMenuTest, ControlsOpensTheControlsPageOfTheOptionsAlone) {
  open(2);
  tap(menu->optionsButton());
  ASSERT_TRUE(controller->optionsView());
  // CONTROLS is handled through the controller, and screen 1 is the page it must land on.
  EXPECT_EQ(controller->optionsView()->activeScreen(), 1);
  EXPECT_TRUE(delegate->choices.empty()) << "the race is not told";
}

TEST_P(RacePauseMenuTest, ADroppedMenuIgnoresItsPendingSlideIn) {
  open(2, false);
  menu->removeFromSuperview();
  // Releases the test's own reference while the slide-in still has its completion to run.
  menu.reset();
  loop.advance(0.5);  // the completion finds the menu gone
  EXPECT_TRUE(delegate->choices.empty());
}

TEST_P(RacePauseMenuTest, ASingleRaceByDayShowsFourDarkButtonsUnderTheCaption) {
  raceAt("day");
  open(2);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "pause_menu_day");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  EXPECT_GT(ink(*image, pixels_of(*menu->caption(), root), menu_white).count, 100) << "GAME PAUSED";
  const float s = TorvandaController::iphone_scale();
  std::vector<float> iconLefts;  // icon centres
  for (const auto& button :
       {menu->resumeButton(), menu->restartButton(), menu->optionsButton(), menu->quitButton()}) {
    const Rect frame = pixels_of(*button, root);
    // The icons stand in one column: their 26-point glyphs start 10 points (scaled) in from the left.
    const Ink icon =
        ink(*image, rect_make(frame.minX(), frame.minY(), frame.size.height, frame.size.height), menu_white);
    // x0 and x1 are the first and last inked columns, both included, hence the + 1: columns 10 to
    // 35 are 26 wide and centre on 23, which is the 10 + 13 expected at scale 1.
    iconLefts.push_back((static_cast<float>(icon.x0 + icon.x1) + 1) / 2 - frame.minX());
    EXPECT_NEAR(iconLefts.back(), 10 * s + 13, 3 * s) << button->titleForState(kControlStateNormal);
    // Compared with RESUME's icon, so a whole column that is slightly off passes here, but a
    // single icon out of line does not.
    EXPECT_NEAR(iconLefts.back(), iconLefts.front(), 2.5f) << button->titleForState(kControlStateNormal);
    // The title at the right end, the icon at the left end, both white.
    EXPECT_GT(ink(*image, rect_make(frame.midX(), frame.minY(), frame.size.width / 2, frame.size.height),
                  menu_white)
                  .count,
              40);
    EXPECT_GT(
        ink(*image, rect_make(frame.minX(), frame.minY(), frame.size.height, frame.size.height), menu_white)
            .count,
        30)
        << "icon";
    // The pixel lies just left of the middle, between the icon's square and the half searched for
    // the title, so it shows the backing alone.
    EXPECT_LT(backing_brightness(
                  image->pixelAt(static_cast<int>(frame.midX() - 20), static_cast<int>(frame.minY() + 4))),
              110)
        << "dark backing";
  }
}

TEST_P(RacePauseMenuTest, ANightRaceGetsTheLightButtons) {
  raceAt("day");
  open(2);
  std::shared_ptr<UIImage> day = draw(*controller->view(), "pause_menu_day");
  // Kept as a plain rectangle, so it stays valid after the day menu is gone. It fits the night
  // menu too, since both are of type 2 and share a layout.
  const Rect resume = pixels_of(*menu->resumeButton(), *controller->view());
  const auto backing = [&](const UIImage& image) {
    return backing_brightness(
        image.pixelAt(static_cast<int>(resume.midX() - 20), static_cast<int>(resume.minY() + 4)));
  };
  // open() only replaces the pointer; without this the day menu would stay on the screen and show
  // through in the night picture.
  menu->removeFromSuperview();
  raceAt("night");
  open(2);
  for (const auto& button :
       {menu->resumeButton(), menu->restartButton(), menu->optionsButton(), menu->quitButton()}) {
    EXPECT_TRUE(button->light());
  }
  std::shared_ptr<UIImage> night = draw(*controller->view(), "pause_menu_night");
  ASSERT_TRUE(day && night);
  // Brightness runs from 0 to 255, and the margin of 8 keeps small drawing differences from
  // passing as the lighter layer.
  EXPECT_GT(backing(*night), backing(*day) + 8) << "a white layer over the backing";
}

TEST_P(RacePauseMenuTest, HotSeatWithoutRestartsShowsTheNoteAndTwoButtons) {
  // Set before open(), because the menu reads the rule when it is built.
  party->setRestartRule(PartyPlay::kRestartsForbidden);
  open(6);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "pause_menu_hot_seat_no_restarts");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  const Rect note = pixels_of(*menu->forbiddenNote(), root);
  EXPECT_GT(ink(*image, note, menu_white).count, 150) << "the note";
  const Rect quit = pixels_of(*menu->quitButton(), root);
  EXPECT_GT(
      ink(*image, rect_make(quit.midX(), quit.minY(), quit.size.width / 2, quit.size.height), menu_white)
          .count,
      30);
  // Nothing below QUIT.
  const Rect below = rect_make(quit.minX(), quit.maxY() + 10, quit.size.width, 50);
  // The strip covers 10 to 60 points below QUIT, where a third button would stand, so a stray
  // restart or CONTROLS button would leave white ink here.
  EXPECT_EQ(ink(*image, below, menu_white).count, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, RacePauseMenuTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Device names contain a comma, which GoogleTest does not accept in a
                           // test name, so the prefix picks a plain word instead.
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "Tablet" : "Phone";
                         });

// Every tablet, whatever its width, has the menu start at its centre, so it only fades in.
using RacePauseMenuTabletWidthTest = RacePauseMenuTest;

// The alias shares the fixture but gives these tests a suite name of their own, so the phone of
// the other instantiation does not run them.
TEST_P(RacePauseMenuTabletWidthTest, StartsAtTheCentreAndOnlyFadesIn) {
  open(2, false);
  // The menu starts half a point right of the centre and ends on the whole number, so its position
  // hardly changes while the alpha rises.
  EXPECT_EQ(menu->presentation().center.x, w() / 2 + 0.5f);
  loop.advance(0.15);
  // 0.15 s is partway through the animation, which is why the alpha must lie strictly between 0
  // and 1.
  EXPECT_NEAR(menu->presentation().center.x, std::trunc(w() / 2), 0.5f) << "no slide across the screen";
  EXPECT_GT(menu->presentation().alpha, 0);
  EXPECT_LT(menu->presentation().alpha, 1);
  loop.advance(0.2);
  EXPECT_EQ(menu->center().x, std::trunc(w() / 2));
}

INSTANTIATE_TEST_SUITE_P(Tablets, RacePauseMenuTabletWidthTest,
                         testing::Values("iPad6,3", "iPad7,3", "iPad6,7"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Three tablets would clash under one word, so the device name itself
                           // is used with its comma replaced: "iPad6,3" becomes "iPad6_3".
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == ',') c = '_';
                           }
                           return name;
                         });

}  // namespace
