// What the player sees of the multiplayer screen, drawn with GL on a phone and a tablet: the lobby
// with no player, three and eight, the stage list with a chosen stage, and the random stage dialog.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/multiplayer/hot_seat_view.h"
#include "app/multiplayer/hot_seat_view_cells.h"
#include "app/multiplayer/multiplayer_screen.h"
#include "app/multiplayer/party_play.h"
#include "app/multiplayer/random_stage_alert.h"
#include "app/multiplayer/stage_picker_alert.h"
#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/hot_seat_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/label.h"
#include "ui/list_view.h"

namespace {
namespace multiplayer_pictures {

// The three limits together demand brightness without tint: cyan such as (40, 200, 240) fails by
// its red, so the chosen row's backing is not taken for text.
bool white_text(const UIImage::Pixel& p) { return p.r > 205 && p.g > 205 && p.b > 205; }
bool dark_text(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }
// The green limit keeps deep violet out, and the lead of blue over red keeps out grey and white.
bool glossy_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60 && p.g > 70; }
// The caption box's purple.
bool purple(const UIImage::Pixel& p) { return p.r > 110 && p.b > 200 && p.g < 120 && p.b > p.r + 40; }
// The chosen row's bright cyan.
bool cyan(const UIImage::Pixel& p) { return p.r < 60 && p.g > 180 && p.b > 220; }
// The car's blue body under the dirt overlay.
bool car_blue(const UIImage::Pixel& p) { return p.b > p.r + 20 && p.b > 80; }
// Green and blue are each compared with red, so both must lie within 19 of it: (200, 190, 215)
// passes, (200, 190, 225) does not.
bool light_header(const UIImage::Pixel& p) {
  return p.r > 150 && std::abs(p.r - p.b) < 20 && std::abs(p.r - p.g) < 20;
}

// The rects passed in come from pixels_of, so this is an area in image pixels and can be compared
// with an ink count.
float area_of(const Rect& r) { return r.size.width * r.size.height; }

// The tests open the lobby through openLobby, draw the controller's view and look for ink where
// the views say they are. Both the image and the rects refer to that root view, so a dialog is
// measured in the same way as the lobby beneath it.
class MultiplayerPicturesTest : public HotSeatPicturesTest {
 protected:
  void SetUp() override {
    // The base has to be set up first, because the unlock is saved on whichever player is current
    // at that moment.
    HotSeatPicturesTest::SetUp();
    TDPlayer::currentPlayer().saveEventUnlock("E2");
  }
  // The returned reference belongs to the screen now shown, so it must not be used once the
  // controller shows another one.
  HotSeatView& openLobby(int players) {
    for (int i = 0; i < players; ++i) party->addPlayer("Driver " + std::to_string(i + 1), 0, 0);
    // Scores go straight into the records before the screen opens, so its rows can show them from
    // the start. Three players get 0, 3 and 6 points.
    for (int i = 0; i < players; ++i) (*party->players()[i])["score"] = 3 * i;
    controller->showMultiplayer();
    loop.advance(1);
    auto screen = std::dynamic_pointer_cast<MultiplayerScreen>(controller->active_screen());
    // An ASSERT would not compile here: it returns without a value, and this method returns a
    // reference.
    EXPECT_TRUE(screen);
    return *screen->hotseatView();
  }
  // The lobby's frame: caption, players' title, car, buttons.
  void expectLobbyFrame(const UIImage& image, HotSeatView& lobby, bool stagesEnabled) {
    const View& root = *controller->view();
    const Rect caption = pixels_of(*lobby.captionBox(), root);
    // A quarter is enough, as the white caption covers part of the purple.
    EXPECT_GT(ink(image, caption, purple).count, area_of(caption) / 4);
    EXPECT_GT(ink(image, caption, white_text).count, 100);
    const Rect car = pixels_of(*lobby.carView(), root);
    // The car must end at the right edge of the screen, give or take a pixel.
    EXPECT_NEAR(car.maxX(), w(), 1);
    // The share is low because the blue body is only a part of the view, beside the dirt and the
    // car's other colours.
    EXPECT_GT(ink(image, car, car_blue).count, area_of(car) / 12);
    for (const auto& button : {lobby.rulesButton(), lobby.resetButton(), lobby.addPlayerButton()})
      EXPECT_GT(ink(image, pixels_of(*button, root), white_text).count, 30);
    // These two buttons must agree: over a third blue when stages can be chosen, under a tenth
    // when not. Anything between the two fails either way.
    for (const auto& button : {lobby.stageButton(), lobby.randomButton()}) {
      const Rect area = inset(pixels_of(*button, root), 6);
      const int blue = ink(image, area, glossy_blue).count;
      if (stagesEnabled) {
        EXPECT_GT(blue, area_of(area) / 3);
      } else {
        EXPECT_LT(blue, area_of(area) / 10);
      }
    }
  }
};

TEST_P(MultiplayerPicturesTest, TheEmptyLobbyAsksForTwoPlayersAndKeepsTheStageButtonsOff) {
  // With nobody in the party the frame is checked with stagesEnabled false.
  HotSeatView& lobby = openLobby(0);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "multiplayer_lobby_empty");
  ASSERT_TRUE(image);
  expectLobbyFrame(*image, lobby, false);
  // The table is laid out before it is asked for a cell, as a cell exists only once its row has
  // been laid out.
  lobby.table()->layoutIfNeeded();
  // The cast yields null for another kind of cell, so the ASSERT also checks that row 0 holds the
  // cell for an empty party.
  auto empty =
      std::dynamic_pointer_cast<HotSeatScreenEmptyCell>(lobby.table()->cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(empty);
  const Ink text = ink(*image, pixels_of(*empty->label(), *controller->view()), white_text);
  EXPECT_GT(text.count, 80);
  // The line must spread over more than a third of the row, which a clipped or collapsed label
  // would not reach.
  EXPECT_GT(text.width(), pixels_of(*empty, *controller->view()).size.width / 3);
}

TEST_P(MultiplayerPicturesTest, ThreePlayersShowTheirRowsAndTheHintWithTheStageButtonsOn) {
  HotSeatView& lobby = openLobby(3);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "multiplayer_lobby_three");
  ASSERT_TRUE(image);
  expectLobbyFrame(*image, lobby, true);
  const View& root = *controller->view();
  lobby.table()->layoutIfNeeded();
  // Starting at -1 lets the first box begin at 0. After that each box must start below the bottom
  // of the one before, so rows that overlap or even touch fail.
  float lastY = -1;
  for (int row = 0; row < 3; ++row) {
    auto cell =
        std::dynamic_pointer_cast<HotSeatScreenPlayerCell>(lobby.table()->cellForItemAtIndexPath({0, row}));
    ASSERT_TRUE(cell) << row;
    const Rect box = pixels_of(*cell->box(), root);
    EXPECT_GT(box.minY(), lastY);
    lastY = box.maxY();
    EXPECT_GT(ink(*image, pixels_of(*cell->nameLabel(), root), white_text).count, 40) << row;
    EXPECT_GT(ink(*image, pixels_of(*cell->pointsLabel(), root), white_text).count, 20) << row;
  }
  // Players take rows 0 to 2, so the hint is looked for in row 3, straight after them.
  auto hint = std::dynamic_pointer_cast<HotSeatScreenVoidCell>(lobby.table()->cellForItemAtIndexPath({0, 3}));
  ASSERT_TRUE(hint);
  EXPECT_GT(ink(*image, pixels_of(*hint->label(), root), white_text).count, 60);
}

TEST_P(MultiplayerPicturesTest, EightPlayersFillTheTableWithoutAHint) {
  HotSeatView& lobby = openLobby(8);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "multiplayer_lobby_eight");
  ASSERT_TRUE(image);
  expectLobbyFrame(*image, lobby, true);
  const View& root = *controller->view();
  lobby.table()->layoutIfNeeded();
  const Rect table = pixels_of(*lobby.table(), root);
  int shown = 0;
  for (const std::shared_ptr<ListCell>& cell : lobby.table()->visibleCells()) {
    auto player = std::dynamic_pointer_cast<HotSeatScreenPlayerCell>(cell);
    // This is also the check for the missing hint: a visible cell of another kind makes the cast
    // null and stops the test.
    ASSERT_TRUE(player);
    const Rect name = pixels_of(*player->nameLabel(), root);
    // A name cut off by the table's lower edge has too little ink to judge, so its row is skipped
    // and not counted.
    if (name.maxY() > table.maxY()) continue;
    EXPECT_GT(ink(*image, name, white_text).count, 40);
    ++shown;
  }
  // The tablet must show the names of the whole party at once, while the phone may leave up to
  // three to be scrolled to.
  EXPECT_GE(shown, isTablet() ? 8 : 5);
}

TEST_P(MultiplayerPicturesTest, TheStageListShowsTheEventsAndTheChosenStageWithItsRoadAndRaceNow) {
  openLobby(2);
  auto dialog = std::make_shared<StagePickerAlert>(Rect{});
  present(dialog);
  dialog->table()->layoutIfNeeded();
  // The cell is fetched after the layout and kept, so its place can be measured once it has been
  // selected.
  std::shared_ptr<ListCell> row = dialog->table()->cellForItemAtIndexPath({0, 1});
  ASSERT_TRUE(row);
  dialog->table()->selectItemAtIndexPath({0, 1});
  // Section 0, row 1 of the list stands for the second stage of the first event, so both paths
  // must name the same entry for the comparison below.
  const Json& stage = dialog->events()[0]["sorted_stages"][1];
  // As a tap would: the list selects the row and tells its delegate.
  dialog->didSelectItemAtIndexPath(*dialog->table(), {0, 1});
  // The loop moves on before the drawing, so the picture is not taken in the middle of the
  // selection.
  loop.advance(1);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "multiplayer_stage_list");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  EXPECT_EQ(dialog->stage(), stage);
  const Rect chosen = pixels_of(*row, root);
  // Half the row is asked for, since the stage's text lies on top of the cyan.
  EXPECT_GT(ink(*image, inset(chosen, 3), cyan).count, area_of(chosen) / 2);
  const Rect header = pixels_of(*dialog->table()->headerViewForSection(0), root);
  EXPECT_GT(ink(*image, inset(header, 2), light_header).count, area_of(header) / 2);
  EXPECT_GT(ink(*image, inset(header, 2), dark_text).count, 30);
  EXPECT_GT(ink(*image, pixels_of(*dialog->captionLabel(), root), white_text).count, 100);
  EXPECT_GT(ink(*image, pixels_of(*dialog->detailsLabel(), root), white_text).count, 12);
  // The road is measured by amount and by width, so a dot or a short stub does not count as a
  // preview.
  const Ink road = ink(*image, pixels_of(*dialog->previewView(), root), white_text);
  EXPECT_GT(road.count, 200);
  EXPECT_GT(road.width(), pixels_of(*dialog->previewView(), root).size.width / 4);
  const Rect race = pixels_of(*dialog->raceButton(), root);
  EXPECT_GT(ink(*image, inset(race, 6), glossy_blue).count, area_of(race) / 3);
}

TEST_P(MultiplayerPicturesTest, TheRandomStageDialogShowsTheDrawnStageBetweenItsButtons) {
  openLobby(2);
  // The second argument supplies the random number. A fixed 1 makes the dialog draw the same stage
  // in each run, so the picture can be repeated.
  auto dialog = std::make_shared<RandomStageAlert>(nullptr, [] { return 1u; });
  controller->showAlert(dialog, 0);
  loop.advance(1);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "multiplayer_random_stage");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  // Clear of the close cross in the corner.
  const float margin = 40 * TorvandaController::iphone_scale();
  const Rect label = pixels_of(*dialog->captionLabel(), root);
  const Ink title =
      ink(*image,
          rect_make(label.minX() + margin, label.minY(), label.size.width - 2 * margin, label.size.height),
          white_text);
  EXPECT_GT(title.count, 100);
  // The middle of the ink may be off by a twentieth of the width: 50 pixels either way when the
  // screen is 1000 wide. White from the cross would stretch x1 to the right and shift that middle.
  EXPECT_NEAR((title.x0 + title.x1) / 2.0f, w() / 2, w() / 20);
  // The limit is 140 here, so a label greyer than the white title still counts.
  EXPECT_GT(ink(*image, pixels_of(*dialog->eventLabel(), root),
                [](const UIImage::Pixel& p) { return p.r > 140 && p.g > 140 && p.b > 140; })
                .count,
            30);
  const Rect preview = pixels_of(*dialog->previewView(), root);
  EXPECT_GT(ink(*image, preview, white_text).count, 200);
  const Rect next = pixels_of(*dialog->nextButton(), root), race = pixels_of(*dialog->raceButton(), root);
  EXPECT_LT(next.maxX(), w() / 2);
  EXPECT_GT(race.minX(), w() / 2);
  EXPECT_GT(ink(*image, inset(race, 6), glossy_blue).count, area_of(race) / 3);
  // Only the race button may be blue. The inset keeps glow or blending at the rim from counting
  // against the next button.
  EXPECT_EQ(ink(*image, inset(next, 6), glossy_blue).count, 0);
  EXPECT_GT(ink(*image, inset(next, 6), dark_text).count, 20);
}

// Each test runs once per device name, so a size or share that suits only one screen shows up in
// the other's run.
INSTANTIATE_TEST_SUITE_P(Devices, MultiplayerPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace multiplayer_pictures
}  // namespace
