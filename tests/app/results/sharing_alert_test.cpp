// The sharing alert over the root controller on the hand-driven clock: what its picture is made of
// (time, title, size), the text shared, and CLOSE letting the panel sink before it goes.
#include "app/results/sharing_alert.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/toolkit/td_zooming_button.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

void collect_texts(const View& view, std::vector<std::string>& texts) {
  if (const auto* label = dynamic_cast<const Label*>(&view)) texts.push_back(label->text());
  for (const auto& child : view.subviews()) collect_texts(*child, texts);
}

std::vector<std::string> texts_of(const View& view) {
  std::vector<std::string> texts;
  collect_texts(view, texts);
  return texts;
}

std::shared_ptr<UIImage> still(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 90);
  return UIImage::imageWithRGBA(rgba.data(), width, height, 1);
}

class SharingAlertTest : public RootControllerTest {
 protected:
  void SetUp() override { reachHome(); }
};

TEST_F(SharingAlertTest, TheInfoBarShowsTheTitleAsItStandsAndThePlayersTimeOrZero) {
  const Json track = {{"title", "Ridge %s%n %d"}};
  const struct {
    const char* what;
    Json results;
    const char* time;
  } rows[] = {
      {"the player's time", {{"playerRes", {{"time", 5125}}}}, "00:51.25"},
      {"no player entry", Json::object(), "00:00.00"},
      {"no results at all", nullptr, "00:00.00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SharingAlert alert(still(100, 60), track, row.results);
    std::shared_ptr<View> canvas = alert.sharingCanvas(still(100, 60));
    EXPECT_EQ(texts_of(*canvas), (std::vector<std::string>{"TRACK", "Ridge %s%n %d", row.time, "TIME"}));
    EXPECT_EQ(alert.shareText(), "Dustrek rocks! I've just finished race on Ridge %s%n %d track!");
  }
}

TEST_F(SharingAlertTest, ThePictureHasTheStillsSizeOrTheScreensWithoutOne) {
  SharingAlert alert(nullptr, Json::object(), Json::object());
  EXPECT_EQ(alert.sharingCanvas(still(100, 60))->bounds().size, (Size{100, 60}));
  const Size screen = {static_cast<float>(TorvandaController::w()),
                       static_cast<float>(TorvandaController::h())};
  EXPECT_EQ(alert.sharingCanvas(nullptr)->bounds().size, screen);
  EXPECT_EQ(alert.sharingCanvas(UIImage::imageWithRGBA(nullptr, 0, 0, 1))->bounds().size, screen);
}

TEST_F(SharingAlertTest, ThePanelRisesAndCloseLetsItSinkBeforeTheAlertGoes) {
  auto alert = std::make_shared<SharingAlert>(still(100, 60), Json{{"title", "Ridge"}}, Json::object());
  controller->showAlert(alert, 0);
  const float h = static_cast<float>(TorvandaController::h());
  EXPECT_FLOAT_EQ(alert->container()->presentation().center.y, h) << "it starts on the bottom edge";
  loop.advance(SharingAlert::kRiseSeconds + 0.01);
  EXPECT_FLOAT_EQ(alert->container()->presentation().center.y,
                  static_cast<float>(TorvandaController::h() / 2));
  ASSERT_TRUE(alert->isDisplayed());
  // The buttons sit side by side under the preview, SHARE on the left.
  EXPECT_LT(alert->shareButton()->center().x, alert->closeButton()->center().x);
  EXPECT_GT(alert->closeButton()->frame().minY(), alert->preview()->frame().maxY());

  tap(middleOf(*alert->closeButton()));
  loop.advance(SharingAlert::kSinkSeconds / 2);
  EXPECT_EQ(alert->superview(), controller->alertsView().get());
  EXPECT_GT(alert->container()->presentation().center.y, h / 2 + 1) << "sinking";
  loop.advance(SharingAlert::kSinkSeconds);
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_TRUE(controller->alertsView()->isHidden());
}

}  // namespace
