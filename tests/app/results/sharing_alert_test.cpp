// The sharing alert over the root controller on the hand-driven clock: what its picture is made of
// (time, title, size), its info bar laid out on a phone and a tablet, the text shared, and CLOSE
// letting the panel sink before it goes.
#include "app/results/sharing_alert.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/toolkit/td_zooming_button.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/scoped_device.h"
#include "ui/label.h"
#include "ui/ui_image.h"

namespace {

// Depth first, a view before its children and children in subview order, so the result can be
// compared with an expected list. Views that are not labels give null from the cast and are just
// walked through.
void collect_texts(const View& view, std::vector<std::string>& texts) {
  if (const auto* label = dynamic_cast<const Label*>(&view)) texts.push_back(label->text());
  for (const auto& child : view.subviews()) collect_texts(*child, texts);
}

std::vector<std::string> texts_of(const View& view) {
  std::vector<std::string> texts;
  collect_texts(view, texts);
  return texts;
}

std::shared_ptr<UIImage> still(int width, int height, float scale = 1) {
  // All four bytes of a pixel are 90, alpha included; these tests read sizes and texts, not
  // colours.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 90);
  return UIImage::imageWithRGBA(rgba.data(), width, height, scale);
}

class SharingAlertTest : public RootControllerTest {
 protected:
  void SetUp() override { reachHome(); }
};

TEST_F(SharingAlertTest, TheInfoBarShowsTheTitleAsItStandsAndThePlayersTimeOrZero) {
  // The printf marks show that the title is not used as a format string: %s and %d would read
  // arguments that were not passed, and %n would write through one.
  const Json track = {{"title", "Ridge %s%n %d"}};
  // Times are in hundredths of a second: 5125 is 51 s and 25 hundredths, shown as 00:51.25. The
  // last row passes a JSON null, not an empty object, so the lookup must cope with both.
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
  // The alert itself has no still; the size comes from the one handed to sharingCanvas().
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
  // h() is an int and is halved before the cast, so a height of 375 would give 187 and not 187.5.
  EXPECT_FLOAT_EQ(alert->container()->presentation().center.y,
                  static_cast<float>(TorvandaController::h() / 2));
  ASSERT_TRUE(alert->isDisplayed());
  // The buttons sit side by side under the preview, SHARE on the left.
  EXPECT_LT(alert->shareButton()->center().x, alert->closeButton()->center().x);
  EXPECT_GT(alert->closeButton()->frame().minY(), alert->preview()->frame().maxY());

  tap(middleOf(*alert->closeButton()));
  // Halfway through, the alert must still be attached while its panel is already below the middle,
  // y growing downwards. The second advance brings the total to one and a half sinks, well past
  // the end.
  loop.advance(SharingAlert::kSinkSeconds / 2);
  EXPECT_EQ(alert->superview(), controller->alertsView().get());
  EXPECT_GT(alert->container()->presentation().center.y, h / 2 + 1) << "sinking";
  loop.advance(SharingAlert::kSinkSeconds);
  EXPECT_EQ(alert->superview(), nullptr);
  EXPECT_TRUE(controller->alertsView()->isHidden());
}

// Bases are constructed in the order written, so DeviceFirst is finished before the controller
// fixture starts. Moving it behind SharingAlertTest would undo that.
class SharingBarTest : public testing::WithParamInterface<const char*>,
                       public DeviceFirst,
                       public SharingAlertTest {
 protected:
  bool tablet() const { return std::string(GetParam()).rfind("iPad", 0) == 0; }
};

TEST_P(SharingBarTest, TheBarsLabelsStandSideBySideEachWhole) {
  const float s = TorvandaController::iphone_scale();
  // The race's still as a software rasteriser takes it in the game's window (two thirds of the
  // window's pixels, at two pixels a point), and one of the screen's size.
  struct Still {
    int width, height;
    float scale;
  };
  // In points the first still is 341 by 256 on the tablet and 426.5 by 240 on the phone, since its
  // pixels are halved by the scale of 2.
  const Still stills[] = {tablet() ? Still{682, 512, 2} : Still{853, 480, 2},
                          {TorvandaController::w(), TorvandaController::h(), 1}};
  const Json track = {{"title", "Red Dust Run"}};
  const Json results = {{"playerRes", {{"time", 3190}}}};
  for (const auto& size : stills) {
    SCOPED_TRACE(size.width);
    SharingAlert alert(nullptr, track, results);
    std::shared_ptr<View> canvas = alert.sharingCanvas(still(size.width, size.height, size.scale));
    canvas->layoutIfNeeded();
    // Relies on the bar being the canvas's last subview.
    const std::shared_ptr<View> bar = canvas->subviews().back();
    std::vector<std::shared_ptr<Label>> labels;
    // The outer loop goes by text, from left to right on screen, and not by subview order, so
    // labels[i + 1] is the right-hand neighbour of labels[i]. A missing or repeated text changes
    // the count and stops the test before neighbours are compared.
    for (const char* text : {"TRACK", "Red Dust Run", "TIME", "00:31.90"}) {
      for (const auto& view : bar->subviews()) {
        auto label = std::dynamic_pointer_cast<Label>(view);
        if (label && label->text() == text) labels.push_back(label);
      }
    }
    ASSERT_EQ(labels.size(), 4u);
    for (size_t i = 0; i < labels.size(); ++i) {
      const Label& label = *labels[i];
      SCOPED_TRACE(label.text());
      const Rect frame = label.frame();
      EXPECT_GE(frame.minX(), 0.0f);
      EXPECT_LE(frame.maxX(), bar->bounds().size.width) << "within the bar";
      if (i + 1 < labels.size()) {
        EXPECT_LE(frame.maxX(), labels[i + 1]->frame().minX() + 0.01f) << "overlaps the next";
      }
      // A label can stay inside its frame by shrinking or cutting its text, so the frame checks
      // alone prove little.
      EXPECT_FLOAT_EQ(label.displayedFontSize(), label.font().size) << "shrunk";
      EXPECT_LE(text_size(label.text(), label.font()).width, frame.size.width) << "cut";
    }
    if (!tablet()) {
      // The phone's bar as it always was.
      const Size canvasSize = canvas->bounds().size;
      // With s at 1 and the 426.5 by 240 canvas this is x 18, y 193, 390.5 wide and 30 high.
      EXPECT_EQ(bar->frame(),
                rect_make(18 * s, canvasSize.height - 47 * s, canvasSize.width - 36 * s, 30 * s));
      EXPECT_FLOAT_EQ(labels[0]->font().size, std::trunc(12 * s));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, SharingBarTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.index == 0 ? "Phone" : "Tablet";
                         });

}  // namespace
