// The hot-seat turn view drawn with GL on a phone and a tablet over a darkened race: before a turn
// (the lilac "HOT SEAT", the stage, the order of play with the current player's disc, the name,
// START NOW and SKIP PLAYER), after a turn (the time under the name, NEXT PLAYER) and the final
// face with the winner's badge and the burst at a fixed time, or with no winner when nobody finished.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/multiplayer/party_play.h"
#include "app/results/race_hot_seat_pre_race_view.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/fake_results_race.h"
#include "tests/support/hot_seat_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/emitter_view.h"
#include "ui/label.h"

namespace {

bool white_text(const UIImage::Pixel& p) { return p.r > 205 && p.g > 205 && p.b > 205; }
// The lilac of the captions and the time (0xAA87EB) and the purple of the badge and the current
// player's disc (0x8D58E8); the burst's violet (0x9C79DC) is lighter, added over the dark panel.
bool lilac(const UIImage::Pixel& p) { return p.r > 140 && p.b > 200 && p.g < p.r - 15 && p.g < p.b - 60; }
bool purple(const UIImage::Pixel& p) { return p.r > 115 && p.r < 165 && p.g < 115 && p.b > 200; }
bool violet(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.g + 40 && p.r > p.g + 20; }
bool glossy_blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60 && p.g > 70; }
bool light_grey(const UIImage::Pixel& p) {
  return p.r > 160 && std::abs(p.r - p.g) < 14 && std::abs(p.g - p.b) < 16;
}
bool dark(const UIImage::Pixel& p) { return p.r < 70 && p.g < 70 && p.b < 70; }

float area_of(const Rect& r) { return r.size.width * r.size.height; }

class RaceHotSeatPicturesTest : public HotSeatPicturesTest {
 protected:
  void SetUp() override {
    HotSeatPicturesTest::SetUp();
    // A race's colours under the darkened overlay.
    backdrop = std::make_shared<View>(rect_make(0, 0, w(), h()));
    backdrop->setBackgroundColor(Color{0.45f, 0.38f, 0.28f, 1});
    controller->view()->addSubview(backdrop);
    for (const char* alias : {"Ann", "Bo", "Cy"}) party->addPlayer(alias, 0, 0);
    party->startRaceSession();
    race->raceType = 6;
  }
  void TearDown() override {
    if (view) view->removeFromSuperview();
    backdrop->removeFromSuperview();
    HotSeatPicturesTest::TearDown();
  }
  void make() {
    if (view) view->removeFromSuperview();
    view = std::make_shared<RaceHotSeatPreRaceView>(controller->view()->bounds());
    view->setDelegate(race);
    view->setStage({{"title", "Red Dust Run"}, {"event_key", "E1"}, {"stage_key", "E1S1"}});
    controller->view()->addSubview(view);
  }
  Rect at(const View& part) const { return pixels_of(part, *controller->view()); }
  // The panels' dark veil, text and buttons every face has.
  void expectPanelsAndCaptions(const UIImage& image) {
    EXPECT_GT(ink(image, at(*view->eventCaption()), lilac).count, area_of(at(*view->eventCaption())) / 2)
        << "the HOT SEAT badge";
    EXPECT_GT(ink(image, at(*view->eventCaption()), white_text).count, 15) << "its text";
    EXPECT_GT(ink(image, at(*view->stageCaption()), white_text).count, 150) << "the stage title";
    for (const auto& panel : {view->tableContainer(), view->playerContainer()}) {
      const Rect r = at(*panel);
      EXPECT_TRUE(dark(image.pixelAt(static_cast<int>(r.maxX() - 3), static_cast<int>(r.minY() + 3))))
          << "the panel's veil";
    }
    EXPECT_GT(ink(image, at(*view->tableCaption()), lilac).count, 40) << view->tableCaption()->text();
  }
  int rowInk(const UIImage& image, int row, bool (*colour)(const UIImage::Pixel&)) {
    auto cell = view->table()->cellForItemAtIndexPath({0, row});
    return cell ? ink(image, at(*cell), colour).count : 0;
  }

  std::shared_ptr<FakeResultsRace> race = std::make_shared<FakeResultsRace>();
  std::shared_ptr<RaceHotSeatPreRaceView> view;
  std::shared_ptr<View> backdrop;
};

TEST_P(RaceHotSeatPicturesTest, BeforeATurnShowsTheOrderOfPlayTheNameAndBothButtons) {
  make();
  view->show();
  loop.advance(0.6);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_before_turn");
  ASSERT_TRUE(image);
  expectPanelsAndCaptions(*image);
  EXPECT_GT(ink(*image, at(*view->playerCaption()), lilac).count, 40) << "NOW PLAYING";
  EXPECT_GT(ink(*image, at(*view->playerLabel()), white_text).count, 100) << "Ann";
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(rowInk(*image, row, white_text), 20) << "number, name and --";
    EXPECT_EQ(rowInk(*image, row, purple) > 40, row == 0) << "the current player's disc";
  }
  EXPECT_GT(ink(*image, inset(at(*view->startButton()), 6), glossy_blue).count, 200) << "START NOW";
  const Rect skip = at(*view->skipButton());
  EXPECT_GT(ink(*image, inset(skip, 6), light_grey).count, area_of(skip) / 4) << "SKIP PLAYER";
  EXPECT_LT(skip.maxX(), at(*view->startButton()).minX()) << "left of START NOW";
  EXPECT_LE(at(*view->startButton()).maxX(), w());
  EXPECT_LE(at(*view->startButton()).maxY(), h());
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(RaceHotSeatPicturesTest, AfterATurnShowsTheTimeUnderTheNameAndNextPlayer) {
  make();
  view->showWithResult({{"time", 5123}, {"checkpoints", Json::array()}, {"replay", ""}, {"car_data", {}}});
  loop.advance(0.6);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_after_turn");
  ASSERT_TRUE(image);
  expectPanelsAndCaptions(*image);
  EXPECT_EQ(view->timeLabel()->text(), "00:51.23");
  const Rect time = at(*view->timeLabel());
  EXPECT_GT(ink(*image, time, lilac).count, 60) << "the time";
  EXPECT_GT(time.minY(), at(*view->playerLabel()).midY()) << "under the name";
  EXPECT_GT(ink(*image, at(*view->playerLabel()), white_text).count, 100);
  EXPECT_GT(ink(*image, inset(at(*view->nextPlayerButton()), 6), glossy_blue).count, 200) << "NEXT PLAYER";
  EXPECT_TRUE(view->startButton()->isHidden());
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(RaceHotSeatPicturesTest, TheFinalFaceShowsTheWinnerBadgeTheBurstAndTheResults) {
  for (int time : {5000, 4000, 6000}) {
    party->saveTimeForCurrentPlayer(static_cast<float>(time), Json::array(), "", Json::object());
    party->switchToNextPlayer();
  }
  party->finishRaceSession();
  make();
  view->show();
  loop.advance(0.3 + 0.08);  // the name grown in, the burst under way
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_final");
  ASSERT_TRUE(image);
  expectPanelsAndCaptions(*image);
  EXPECT_EQ(view->playerLabel()->text(), "Bo");
  const Rect badge = at(*view->winnerLabel());
  EXPECT_GT(ink(*image, badge, purple).count, area_of(badge) / 3) << "the WINNER badge";
  EXPECT_GT(ink(*image, badge, white_text).count, 30) << "WINNER";
  EXPECT_LT(badge.maxY(), at(*view->playerLabel()).midY());
  ASSERT_GT(view->emitterView()->particleCount(), 0);
  // The burst spreads violet dust around the name, beyond its own box.
  const Rect name = at(*view->playerLabel());
  const Rect around =
      rect_make(name.minX() - 40, name.minY() - 60, name.size.width + 80, name.size.height + 120);
  EXPECT_GT(ink(*image, around, violet).count, 60) << "the burst";
  EXPECT_EQ(rowInk(*image, 0, purple) > 40, true) << "the winner's place disc";
  EXPECT_GT(ink(*image, at(*view->nextRaceButton()), glossy_blue).count, 200) << "NEXT RACE";
  const Rect close = at(*view->closeButton());
  EXPECT_GT(ink(*image, inset(close, 6), light_grey).count, area_of(close) / 4) << "CLOSE RACE";
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(RaceHotSeatPicturesTest, TheFinalFaceWithoutAFinisherShowsNoWinner) {
  for (int turn = 0; turn < 3; ++turn) party->switchToNextPlayer();
  party->finishRaceSession();
  make();
  view->show();
  loop.advance(0.3 + 0.08);  // when a winner's burst would be under way
  std::shared_ptr<UIImage> image = draw(*controller->view(), "hot_seat_final_no_winner");
  ASSERT_TRUE(image);
  expectPanelsAndCaptions(*image);
  // Above the middle of the name, where the badge and the burst would be (the lilac DNF is below).
  const Rect panel = at(*view->playerContainer());
  const Rect name = at(*view->playerLabel());
  const Rect above = rect_make(panel.minX(), panel.minY(), panel.size.width, name.midY() - panel.minY());
  EXPECT_LT(ink(*image, above, purple).count, 10) << "no WINNER badge";
  EXPECT_LT(ink(*image, above, violet).count, 10) << "no burst";
  EXPECT_EQ(view->emitterView()->particleCount(), 0);
  EXPECT_LT(ink(*image, name, white_text).count, 5) << "no name";
  EXPECT_GT(ink(*image, at(*view->timeLabel()), lilac).count, 60) << "DNF";
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(rowInk(*image, row, white_text), 20) << "place, name and --";
    EXPECT_LT(rowInk(*image, row, purple), 10) << "no winner's place disc";
  }
  EXPECT_GT(ink(*image, at(*view->nextRaceButton()), glossy_blue).count, 200) << "NEXT RACE";
  EXPECT_TRUE(missedImages.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, RaceHotSeatPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "Tablet" : "Phone";
                         });

}  // namespace
