// The options dialog's credits panel: the 27 lines with their kinds' heights, rows built by kind and
// emptied for reuse, names only of our own team, and the entrance that runs once per dialog.
#include "app/options/options_credits_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/options/options_main_view.h"
#include "app/options/options_view.h"
#include "app/toolkit/td_blurred_button.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

// The credits are checked at three levels: the static table of lines, a single cell filled by
// hand, and the whole panel, both alone and inside the options dialog. Heights by kind are plain
// units, which the panel multiplies by the iPhone scale when the list asks for a row. A cell gains
// at most one subview from setLine and loses it in prepareForReuse, so the row tests compare
// against the number of subviews a fresh cell has.
class CreditsPanelTest : public RootControllerTest {
 protected:
  void SetUp() override { reachHome(); }
  std::shared_ptr<OptionsCreditsMenu> open() {
    const float ips = TorvandaController::iphone_scale();
    auto panel = std::make_shared<OptionsCreditsMenu>(rect_make(0, 0, 460 * ips, 270 * ips));
    controller->view()->addSubview(panel);
    return panel;
  }
};

TEST_F(CreditsPanelTest, TwentySevenRowsWithTheirKindsHeights) {
  auto panel = open();
  ListView& list = *panel->credits();
  const float ips = TorvandaController::iphone_scale();
  ASSERT_EQ(panel->numberOfItemsInSection(list, 0), 27);
  const struct {
    int row;
    float height;
  } cases[] = {{0, 18}, {1, 50}, {2, 15}, {4, 18}, {20, 15}, {21, 10}, {23, 24}, {26, 15}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(panel->heightForRowAtIndexPath(list, {0, c.row}), c.height * ips) << "row " << c.row;
  // These are the unscaled heights, so no scale factor appears here. A kind that the function does
  // not know gets 24.
  EXPECT_EQ(OptionsCreditsMenu::rowHeightForKind("header"), 30);
  EXPECT_EQ(OptionsCreditsMenu::rowHeightForKind("mb_logo"), 50);
  EXPECT_EQ(OptionsCreditsMenu::rowHeightForKind("unknown"), 24);
}

TEST_F(CreditsPanelTest, TheLinesNameOnlyOurTeamAndOurSounds) {
  const auto& lines = OptionsCreditsMenu::creditsContent();
  for (int row : {4, 7, 10, 13, 16, 19}) {
    EXPECT_EQ(lines[static_cast<size_t>(row)].kind, "bold");
    EXPECT_EQ(lines[static_cast<size_t>(row)].text, "The Dustrek team");
  }
  EXPECT_EQ(lines[9].text, "Illustrations / Level Design");
  // Every line is searched for every word. The search is case-sensitive and also finds a word
  // inside a longer one; one entry is a misspelling of the word that row 9 has in full.
  for (const CreditLine& line : lines)
    for (const char* foreign : {"FMOD", "Firelight", "Ilustrations", "Marrowby"})
      EXPECT_EQ(line.text.find(foreign), std::string::npos) << line.text;
}

TEST_F(CreditsPanelTest, RowsAreBuiltByKindAndEmptiedForReuse) {
  const float ips = TorvandaController::iphone_scale();
  OptionsCreditsCell cell;
  // A fresh cell may hold subviews of its own, so the later checks count from this number and not
  // from zero.
  const size_t own = cell.subviews().size();
  // An empty line adds no view, so the caption can follow without a prepareForReuse between them.
  cell.setLine({"empty", ""});
  EXPECT_EQ(cell.subviews().size(), own);
  cell.setLine({"caption", "Licensed technologies"});
  ASSERT_EQ(cell.subviews().size(), own + 1);
  auto label = std::dynamic_pointer_cast<Label>(cell.subviews().back());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "Licensed technologies");
  EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
  EXPECT_FLOAT_EQ(label->frame().size.width, 460 * ips);
  cell.prepareForReuse();
  EXPECT_EQ(cell.subviews().size(), own);
  cell.setLine({"divider", ""});
  ASSERT_EQ(cell.subviews().size(), own + 1);
  EXPECT_FLOAT_EQ(cell.subviews().back()->alpha(), 0.6f);
  EXPECT_FLOAT_EQ(cell.subviews().back()->frame().size.width, 300 * ips);
  cell.prepareForReuse();
  cell.setLine({"hx_logo", ""});
  ASSERT_EQ(cell.subviews().size(), own + 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<ImageView>(cell.subviews().back()));
}

TEST_F(CreditsPanelTest, ALogoStaysWithinItsRowClearOfTheCaptionAbove) {
  const float ips = TorvandaController::iphone_scale();
  // Each kind gets a new cell, so the last subview is the logo. The lower bound of 40 keeps a logo
  // from passing merely by being tiny, the 0.01 allows for float rounding, and the centre 230 is
  // half of the row's width of 460.
  for (const char* kind : {"hx_logo", "mb_logo"}) {
    OptionsCreditsCell cell;
    cell.setLine({kind, ""});
    auto logo = std::dynamic_pointer_cast<ImageView>(cell.subviews().back());
    ASSERT_TRUE(logo);
    const Rect frame = logo->frame();
    EXPECT_GT(frame.size.height, 40 * ips) << kind << ": as tall as the row allows";
    EXPECT_GE(frame.minY(), -0.01f) << kind << " reaches into the row above";
    EXPECT_LE(frame.maxY(), OptionsCreditsMenu::rowHeightForKind(kind) * ips + 0.01f) << kind;
    EXPECT_FLOAT_EQ(frame.midX(), 230 * ips) << kind;
  }
}

TEST_F(CreditsPanelTest, BuiltOncePerDialogAndLeftWhereItWas) {
  controller->showSettingsWithActiveScreen(OptionsView::kMainMenu);
  loop.advance(OptionsView::kSlideSeconds + 0.01);
  std::shared_ptr<OptionsView> options = controller->optionsView();
  options->mainView()->creditsButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  std::shared_ptr<OptionsCreditsMenu> panel = options->creditsView();
  ASSERT_TRUE(panel);
  // Long enough for the entrance to finish, which leaves the list at -60.
  loop.advance(1.5);
  ListView& list = *panel->credits();
  EXPECT_EQ(list.contentOffset().y, -60) << "the entrance's end";
  // An offset the entrance does not end at: if it ran again on the second opening, the list would
  // finish at -60 and not at 40.
  list.setContentOffset({0, 40});
  options->back();
  EXPECT_EQ(options->displayedSubmenu(), options->mainView());
  loop.advance(OptionsView::kSlideSeconds + 0.01);
  options->mainView()->creditsButton()->sendActionsForControlEvents(kControlEventTouchUpInside);
  EXPECT_EQ(options->creditsView(), panel) << "built once";
  // Waits longer than the 1.5 seconds that were enough the first time, so a repeated entrance
  // would be over and visible in the offset.
  loop.advance(2);
  EXPECT_EQ(list.contentOffset().y, 40) << "left where it was";
}

}  // namespace
