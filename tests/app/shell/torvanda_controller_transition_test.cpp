// The cover of the root controller's switches: its looks, its reuse, its fade-out notification, and
// requests that meet a fade-out.
#include <gtest/gtest.h>

#include <cmath>

#include "app/home/splash_background.h"
#include "app/toolkit/td_loader_view.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_device.h"
#include "ui/image_view.h"

namespace {

constexpr const char* kWillHide = "kGameTransitionWillHideNotification";

using TransitionTest = RootControllerTest;

// The picture an image view of the cover shows, by name.
std::shared_ptr<ImageView> image_view_showing(const View& cover, const std::string& name) {
  // Looking the picture up by name again gives the same object the view holds, so comparing
  // pointers is enough.
  std::shared_ptr<UIImage> image = UIImage::imageNamed(name);
  for (const auto& part : cover.subviews()) {
    auto view = std::dynamic_pointer_cast<ImageView>(part);
    // The check for a null image keeps a name that cannot be found from matching a view without a
    // picture.
    if (view && image && view->image() == image) return view;
  }
  return nullptr;
}

struct CoverLayout {
  const char* device;
  Size splatter;
  Point splatterCenter;
  Size logo;
  // The middle of the screen in whole points: 667 / 2 and 375 / 2 become 333 and 187 on the phone.
  // The splatter sits above it, by 30 points there and by 80 on the tablet.
  Point logoCenter;
  // 85 points in from the right and bottom edges on both devices: 667 - 85 = 582 and 375 - 85 =
  // 290, or 1024 - 85 = 939 and 768 - 85 = 683.
  Point loaderCenter;
};

// Not built on the root controller fixture, because the device has to be chosen from the parameter
// before a controller is made. The test body therefore makes its own world, settings and
// controller.
class RaceCoverTest : public UiScreenTest, public testing::WithParamInterface<CoverLayout> {};

TEST_P(RaceCoverTest, ShowsTheSplashArtworkAndASpinnerInTheCorner) {
  const CoverLayout& layout = GetParam();
  ScopedDevice device(layout.device);
  PlayerWorld world{loop};
  world.makePlayer();
  RecordingSettings settings{loop};
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  // The time of a whole launch: the splash, the fade in and the fade out, with a little to spare.
  // The launch's cover must be gone, or the race request would meet it instead of making its own.
  loop.advance(RootControllerTest::kSplash + 2 * RootControllerTest::kFade + 0.01);
  ASSERT_EQ(controller->transitionBg(), nullptr);

  controller->setupTransition(TorvandaController::kTransitionRace);
  std::shared_ptr<View> cover = controller->transitionBg();
  ASSERT_TRUE(cover);
  EXPECT_EQ(controller->view()->subviews().back(), cover);
  EXPECT_EQ(cover->frame(), rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                      static_cast<float>(TorvandaController::h())));
  // A cover that let touches through would leave the screen under it open to taps during the
  // switch.
  EXPECT_TRUE(cover->isUserInteractionEnabled());

  ASSERT_FALSE(cover->subviews().empty());
  auto background = std::dynamic_pointer_cast<SplashBackground>(cover->subviews()[0]);
  std::shared_ptr<ImageView> splatter = image_view_showing(*cover, "splash_splatter");
  std::shared_ptr<ImageView> logo = image_view_showing(*cover, "splash_logo");
  ASSERT_TRUE(background && splatter && logo);
  EXPECT_EQ(background->frame(), cover->bounds());
  EXPECT_EQ(splatter->bounds().size, layout.splatter);
  EXPECT_EQ(splatter->center(), layout.splatterCenter);
  EXPECT_EQ(logo->bounds().size, layout.logo);
  EXPECT_EQ(logo->center(), layout.logoCenter);
  // In this order, the spinner last, on top.
  ASSERT_EQ(cover->subviews().size(), 4u);
  EXPECT_EQ(cover->subviews()[1], splatter);
  EXPECT_EQ(cover->subviews()[2], logo);
  auto loader = std::dynamic_pointer_cast<TDLoaderView>(cover->subviews()[3]);
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->bounds().size, (Size{60, 60}));
  EXPECT_EQ(loader->center(), layout.loaderCenter);
  // The spinner has to be turning already when the cover goes up, so its animation is looked for
  // without advancing the loop.
  EXPECT_NE(loader->wisp()->animationForKey("rotationAnimation"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, RaceCoverTest,
    testing::Values(
        // 667 x 375: fixed phone sizes.
        CoverLayout{"iPhone8,1", {654, 308}, {333, 157}, {376, 141}, {333, 187}, {582, 290}},
        // 1024 x 768 (scale 1): the splatter 654.5 x 308.5, 80 points above the middle.
        CoverLayout{"iPad6,3", {654.5f, 308.5f}, {512, 304}, {376, 141.5f}, {512, 384}, {939, 683}}),
    [](const testing::TestParamInfo<CoverLayout>& info) { return info.index == 0 ? "Phone" : "Tablet"; });

TEST_F(TransitionTest, AMenuRequestUnderTheRaceCoverKeepsItUnchanged) {
  reachHome();
  controller->setupTransition(TorvandaController::kTransitionRace);
  std::shared_ptr<View> cover = controller->transitionBg();
  // Taken before the menu request, so that parts added to the existing cover would show up as a
  // different count.
  const size_t parts = cover->subviews().size();
  LogCapture log;
  controller->showTrackBrowser();
  EXPECT_TRUE(log.contains("transition already created"));
  EXPECT_EQ(controller->transitionBg(), cover);
  EXPECT_EQ(cover->subviews().size(), parts);
  EXPECT_NE(image_view_showing(*cover, "splash_logo"), nullptr);
  // The menu's switch also takes down the cover it did not make, so the race cover does not stay
  // over the track browser.
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenTrackBrowser);
  EXPECT_EQ(controller->transitionBg(), nullptr);
}

TEST_F(TransitionTest, HideWithoutACoverDoesNothing) {
  reachHome();
  // Reaching home has posted the notification already, so the tests compare with the count so far
  // and not with zero.
  const int posted = world.postedCount(kWillHide);
  controller->hideTransition();
  EXPECT_EQ(world.postedCount(kWillHide), posted);
  EXPECT_EQ(controller->transitionBg(), nullptr);
  EXPECT_FALSE(controller->transitionActive());
}

TEST_F(TransitionTest, EachSwitchAnnouncesItsFadeOutOnce) {
  reachHome();
  const int posted = world.postedCount(kWillHide);
  controller->showTrackBrowser();
  // Just short of the full fade-in, where nothing may be announced yet: the post belongs to the
  // fade-out and not to the request.
  loop.advance(kFade - 0.01);
  EXPECT_EQ(world.postedCount(kWillHide), posted);
  finishSwitch();
  EXPECT_EQ(world.postedCount(kWillHide), posted + 1);
  controller->showMultiplayer();
  finishSwitch();
  EXPECT_EQ(world.postedCount(kWillHide), posted + 2);
}

TEST_F(TransitionTest, ARequestDuringTheFadeOutKeepsItsCover) {
  reachHome();
  controller->showTrackBrowser();
  loop.advance(kFade + 0.01);  // switched; the browser fades the cover out
  std::shared_ptr<View> cover = controller->transitionBg();
  ASSERT_TRUE(cover);
  loop.advance(0.1);
  // Made at kFade + 0.11 after the first request, with the fade-out about 0.1 seconds old, so its
  // own switch is due at 2 * kFade + 0.11.
  controller->showEditorBrowser();
  // The fade-out's end leaves the cover, which fades in again for the new switch.
  loop.advance(kFade - 0.1);
  EXPECT_EQ(controller->transitionBg(), cover);
  EXPECT_TRUE(controller->transitionActive());
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenTrackBrowser);
  // The presentation gives the alpha on screen at this moment, which is still on its way to 1 and
  // so gets a wide margin.
  EXPECT_NEAR(cover->presentation().alpha, 1, 0.35f);
  loop.advance(0.11);
  // The new switch ran covered; its screen faded the cover out.
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenEditorBrowser);
  EXPECT_EQ(cover->superview(), controller->view().get());
  loop.advance(kFade + 0.01);
  EXPECT_EQ(controller->transitionBg(), nullptr);
  EXPECT_EQ(cover->superview(), nullptr);
  EXPECT_FALSE(controller->transitionActive());
}

TEST_F(TransitionTest, ASecondHideDuringTheFadeOutPostsAgainAndRemovesTheCoverOnce) {
  reachHome();
  // Put up without a switch, so the two calls to hideTransition below are all that takes this
  // cover down.
  controller->setupTransition(TorvandaController::kTransitionMenu);
  std::shared_ptr<View> cover = controller->transitionBg();
  const int posted = world.postedCount(kWillHide);
  controller->hideTransition();
  loop.advance(0.2);
  controller->hideTransition();
  EXPECT_EQ(world.postedCount(kWillHide), posted + 2);
  // Now 0.31 seconds after the first hide but 0.11 after the second. The end of the first fade-out
  // must not remove a cover the second is still fading.
  loop.advance(0.11);
  EXPECT_EQ(controller->transitionBg(), cover) << "the second fade-out runs on";
  // 0.31 seconds after the second hide, whose end removes the cover.
  loop.advance(0.2);
  EXPECT_EQ(controller->transitionBg(), nullptr);
  EXPECT_EQ(cover->superview(), nullptr);
  EXPECT_FALSE(controller->transitionActive());
  // A new request makes a new cover.
  controller->showTrackBrowser();
  EXPECT_NE(controller->transitionBg(), nullptr);
  // The test still holds the old cover, so the new one cannot have been given the same address and
  // the comparison is meaningful.
  EXPECT_NE(controller->transitionBg(), cover);
}

}  // namespace
