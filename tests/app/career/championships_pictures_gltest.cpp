// The championship qualification screen on a phone and a tablet (headless GL): the summary of a
// qualified season with both rings closed, and the standings table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "app/career/championships_alert_cell.h"
#include "app/career/championships_qualification_screen.h"
#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/support/career_screen_save.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/list_view.h"

namespace {
namespace championships_pictures {

using Screen = ChampionshipsQualificationScreen;

// Builds a test that accepts a pixel when each channel differs from the wanted one by strictly
// less than the tolerance. For 0xD9E950, which is 217, 233, 80, and the default 45, that means red
// from 173, green from 189 and blue from 36 to 124.
PixelTest near(uint32_t hex, int tolerance = 45) {
  // Red is shifted but not masked, so hex must have nothing above its lowest 24 bits.
  const int r = static_cast<int>(hex >> 16), g = static_cast<int>((hex >> 8) & 0xff),
            b = static_cast<int>(hex & 0xff);
  // The channels are captured by value, since the returned test outlives this call's locals.
  return [=](const UIImage::Pixel& p) {
    return std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance && std::abs(p.b - b) < tolerance;
  };
}
const PixelTest kRingColour = near(0xD9E950);
// The bright tests nest: a pixel that passes white also passes light_grey and light_text, so the
// lower limits only admit dimmer, anti-aliased strokes.
bool white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
bool light_grey(const UIImage::Pixel& p) { return p.r > 160 && p.g > 160 && p.b > 160; }
// The small texts of the rows, anti-aliased on the dark panel.
bool light_text(const UIImage::Pixel& p) { return p.r > 110 && p.g > 110 && p.b > 110; }
bool dark(const UIImage::Pixel& p) { return p.r < 80 && p.g < 80 && p.b < 80; }
// The captions' text: far darker than their strip.
bool olive(const UIImage::Pixel& p) { return p.r < 150 && p.g < 150; }
bool sky_blue(const UIImage::Pixel& p) { return p.b > 150 && p.g > 110 && p.r < 130; }
// Blue must also lead red by more than 60, which keeps greys out: 200, 200, 200 passes the first
// condition but 200 is not above 260.
bool blue(const UIImage::Pixel& p) { return p.b > 150 && p.b > p.r + 60; }

// Runs each test once per device model. SetUp leaves the screen at rest, with fades and rings
// finished, so the tests can measure pixels without waiting for the summary.
class ChampionshipsPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);
    // A season played through whose championship is open already, so no announcement covers it.
    TDPlayer& player = TDPlayer::currentPlayer();
    // Position 0 wins the rallies and true wins the duel. The season and the unlock have to be in
    // the profile before the screen is shown, because they decide whether it starts out qualified.
    career_screen_play_amateur_season(player, 0, true);
    player.saveEventUnlock("E10");
    controller->showChampionshipsScreen(1, nullptr, nullptr);
    // The extra hundredth puts the clock just past the two 0.3 s steps, not on their boundary.
    loop.advance(2 * 0.3 + 0.01);
    // The cast gives null when another screen is active. The assertion below then fails in SetUp
    // and the test body is not run.
    screen = std::dynamic_pointer_cast<Screen>(controller->active_screen());
    ASSERT_TRUE(screen);
    loop.advance(1.5);  // the fade-in, the rings' fill and the text
  }
  // A view's rectangle in the pixels of the drawn root view. It is taken from the current layout,
  // so ask for it only once the animations have ended.
  Rect at(const View& view) const { return pixels_of(view, *controller->view()); }
  // Thresholds written as a share of this area hold on both screen sizes, where a fixed pixel
  // count would not.
  static int area(const Rect& r) { return static_cast<int>(r.size.width * r.size.height); }

  // The ring colour along the ring's stroke at eight points around it.
  void expectClosedRing(const UIImage& image, const TDCircleProgressView& ring) {
    const Rect r = at(ring);
    // Half the line width is taken off so that the probes sit on the middle of the stroke: a ring
    // 100 wide with a line of 10 is probed at radius 45.
    const float radius = r.size.width / 2 - ring.lineWidth() / 2;
    for (int k = 0; k < 8; ++k) {
      const float angle = static_cast<float>(k) * std::numbers::pi_v<float> / 4;
      // Angle 0 is the top and the probes go clockwise: k = 2 gives sine 1 and cosine 0, the
      // rightmost point. A ring short of full would miss ink at one of the later probes.
      const float x = r.midX() + radius * std::sin(angle), y = r.midY() - radius * std::cos(angle);
      const Rect probe = rect_make(x - 2, y - 2, 4, 4);
      // The probe covers about 16 pixels, so more than 8 asks for roughly half of it in the ring
      // colour and tolerates soft edges.
      EXPECT_GT(ink(image, probe, kRingColour).count, 8) << "the ring at " << k * 45 << " degrees";
    }
  }

  std::shared_ptr<TorvandaController> controller;
  std::shared_ptr<Screen> screen;
};

TEST_P(ChampionshipsPicturesTest, TheSummaryOfAQualifiedSeasonShowsBothRingsClosed) {
  std::shared_ptr<UIImage> image = draw(*controller->view(), "championships_summary");
  ASSERT_TRUE(image);
  expectClosedRing(*image, *screen->ralliesProgress());
  expectClosedRing(*image, *screen->pointsProgress());

  for (const auto* number : {screen->ralliesLabel().get(), screen->pointsLabel().get()}) {
    const Rect frame = at(*number);
    const Ink digits = ink(*image, frame, kRingColour);
    EXPECT_GT(digits.count, 40) << number->text();
    // The middle of the ink is compared, not the label's frame, so text drawn off centre inside a
    // centred label fails.
    EXPECT_NEAR((digits.x0 + digits.x1) / 2.0f, frame.midX(), 6) << "centred in the ring";
  }
  for (const auto* caption : {screen->ralliesCaption().get(), screen->pointsCaption().get()}) {
    const Rect strip = at(*caption);
    EXPECT_GT(ink(*image, strip, kRingColour).count, area(strip) / 2) << caption->text();
    // The inset leaves out the strip's rim, where blending with the dark panel could pass for
    // text.
    EXPECT_GT(ink(*image, inset(strip, 2), olive).count, 60) << "its dark text";
  }
  const Rect text = at(*screen->nqLabel());
  EXPECT_GT(ink(*image, text, sky_blue).count, 100) << "the qualification text";

  const Ink title = ink(*image, at(*screen->caption()), white);
  EXPECT_GT(title.count, 300);
  // One line of text stays near the font size in height, so ink taller than one and a half sizes
  // needs a second line.
  EXPECT_GT(title.height(), screen->caption()->font().size * 1.5f) << "two lines";
  const Rect badge = at(*screen->seasonCaption());
  EXPECT_GT(ink(*image, badge, light_grey).count, area(badge) / 2) << "the season badge";

  const Rect continueButton = at(*screen->continueButton());
  EXPECT_GT(ink(*image, continueButton, blue).count, area(continueButton) / 3) << "CONTINUE";
  const Rect details = at(*screen->detailsButton());
  // A grey has nearly equal channels and can't pass the blue test, so a single blue pixel here
  // means the wrong button style.
  EXPECT_EQ(ink(*image, details, blue).count, 0) << "DETAILS is grey";
  EXPECT_LT(continueButton.maxY(), h() + 1);
  EXPECT_LT(details.maxX(), continueButton.minX());
  EXPECT_LT(text.maxY(), details.minY()) << "the text clear of the bar";

  const Rect panel = at(*screen->container());
  EXPECT_NEAR(panel.maxX(), w(), 1);
  const Rect figure = at(*screen->figure());
  // The tolerance is tighter than the default: 216, 167, 124 within 30 accepts red 187 to 245,
  // green 138 to 196 and blue 95 to 153.
  const Ink face = ink(*image, figure, near(0xD8A77C, 30));
  EXPECT_GT(face.count, area(figure) / 60) << "the agent's face";
  // Only the leftmost face pixel is compared, so the figure may still overlap the panel.
  EXPECT_LT(face.x0, panel.minX()) << "the agent stands left of the panel";
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(ChampionshipsPicturesTest, TheDetailsTableListsTheSeasonsEvents) {
  screen->switchDetails();
  // The summary leaves and the table arrives, each in kDetailsSeconds, hence twice the time and a
  // small margin.
  loop.advance(2 * Screen::kDetailsSeconds + 0.05);
  // Lays the table out before the drawing and before the cells are asked for, so both see the same
  // rows.
  screen->table()->layoutIfNeeded();
  std::shared_ptr<UIImage> image = draw(*controller->view(), "championships_table");
  ASSERT_TRUE(image);
  const Rect table = at(*screen->table());
  const Rect panel = at(*screen->container());
  EXPECT_GE(table.minX(), panel.minX());
  EXPECT_LE(table.maxX(), panel.maxX() + 1);
  EXPECT_LT(table.maxY(), at(*screen->continueButton()).minY());
  for (int item = 0; item < 4; ++item) {
    SCOPED_TRACE(item);
    // Null when the row has no cell on show or the cell is of another class, which the assertion
    // reports before any label is read.
    auto cell =
        std::dynamic_pointer_cast<ChampionshipsAlertCell>(screen->table()->cellForItemAtIndexPath({0, item}));
    ASSERT_TRUE(cell);
    const Rect badge = at(*cell->indexLabel());
    EXPECT_GT(ink(*image, badge, light_grey).count, area(badge) / 2) << "the round badge";
    EXPECT_GT(ink(*image, inset(badge, 2), dark).count, 6) << "its number";
    EXPECT_GT(ink(*image, at(*cell->titleLabel()), light_text).count, 60) << cell->titleLabel()->text();
    EXPECT_GT(ink(*image, at(*cell->posLabel()), light_text).count, 30) << cell->posLabel()->text();
    const Ink points = ink(*image, at(*cell->pointsLabel()), light_text);
    // Rows without points, such as a duel, have no ink to count or to align.
    if (cell->pointsLabel()->text().empty()) continue;
    EXPECT_GT(points.count, 30) << cell->pointsLabel()->text();
    EXPECT_NEAR(points.x1, at(*cell->pointsLabel()).maxX(), 4) << "right-aligned";
  }
  for (const auto* ring : {screen->ralliesProgress().get(), screen->pointsProgress().get()}) {
    // The table now lies where the rings were, so this also needs the rows to be free of the ring
    // colour there.
    EXPECT_EQ(ink(*image, at(*ring), kRingColour).count, 0) << "the summary gone";
  }
  EXPECT_TRUE(missedImages.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, ChampionshipsPicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, which rules
                           // out the comma in the model strings. The names must also be unique, so
                           // a third device would need its own name here.
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace championships_pictures
}  // namespace
