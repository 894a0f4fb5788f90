// The splash and the home menu as the player meets them: the splash's timeline with and without
// effect sounds, both layouts by device, home's row of buttons on each profile, its music, its
// logo and where its buttons lead.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/home/home_screen.h"
#include "app/home/splash_background.h"
#include "app/home/splash_screen.h"
#include "app/toolkit/td_alert.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_status_bar.h"
#include "common/sound/sound.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "tests/support/scoped_device.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace splash_home {

// The sound kit started with the effects volume of the test's parameter, before the root controller
// (and its splash) is made.
class EffectsVolume : public testing::WithParamInterface<float> {
 protected:
  EffectsVolume() {
    sound_init();
    sound_set_sfx_volume(GetParam());
  }
  ~EffectsVolume() override { sound_destroy(); }
};

class SplashTimelineTest : public EffectsVolume, public RootControllerTest {
 protected:
  uint32_t starts(SoundEffect effect) const { return sound_bank.effect_starts[effect]; }
  float shownScale(const View& view) const { return view.presentation().transform.a; }
};

TEST_P(SplashTimelineTest, InHoldOutThenHomeWithTheSameTimelineWhateverTheVolume) {
  const uint32_t sounding = GetParam() > 0 ? 1 : 0;
  std::shared_ptr<SplashScreen> splash = controller->splash();
  ASSERT_TRUE(splash);
  EXPECT_EQ(starts(SOUND_UI_SLIDE_BIG), sounding);
  EXPECT_EQ(starts(SOUND_UI_CAR_REV), 0u);

  // In: 0.3 s of fading in and shrinking from 1.8 to 0.97.
  loop.advance(0.15);
  const float halfway = splash->logo()->presentation().alpha;
  EXPECT_GT(halfway, 0.1f);
  EXPECT_LT(halfway, 0.9f);
  EXPECT_GT(shownScale(*splash->logo()), 0.97f);
  EXPECT_LT(shownScale(*splash->logo()), 1.8f);
  loop.advance(0.16);
  const std::initializer_list<const View*> artwork = {splash->logo().get(), splash->splatter().get(),
                                                      splash->hxLogo().get(), splash->gameBy().get()};
  for (const View* view : artwork) {
    EXPECT_FLOAT_EQ(view->presentation().alpha, 1);
  }
  EXPECT_LT(shownScale(*splash->logo()), 0.98f);

  // Held for 1.9 s while the logo settles to its own size.
  loop.advance(1.88);
  EXPECT_GT(shownScale(*splash->logo()), 0.99f);
  EXPECT_EQ(splash->logo()->alpha(), 1);
  EXPECT_EQ(starts(SOUND_UI_CAR_REV), 0u);

  // Out: 0.3 s, then home is asked for behind the launch's cover.
  loop.advance(0.02);
  EXPECT_EQ(splash->logo()->alpha(), 0);
  EXPECT_EQ(splash->bg()->alpha(), 0);
  EXPECT_EQ(starts(SOUND_UI_CAR_REV), sounding);
  loop.advance(0.27);
  EXPECT_EQ(controller->transitionBg()->alpha(), 0);
  loop.advance(0.03);
  EXPECT_EQ(controller->transitionBg()->alpha(), 1);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenNone);
  loop.advance(kFade);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  EXPECT_EQ(controller->splash(), nullptr);
  EXPECT_EQ(starts(SOUND_UI_PASSES), sounding);
  EXPECT_EQ(starts(SOUND_UI_SLIDE_BIG), sounding);
}

INSTANTIATE_TEST_SUITE_P(EffectsVolumes, SplashTimelineTest, testing::Values(1.0f, 0.0f));

using SplashLeavingTest = RootControllerTest;

// Shown once, the splash's pictures go with it: kept by name they would weigh on every later screen.
TEST_F(SplashLeavingTest, ThePicturesOfTheSplashGoWithIt) {
  std::vector<std::weak_ptr<UIImage>> pictures;
  {
    const std::shared_ptr<SplashScreen> splash = controller->splash();
    ASSERT_TRUE(splash);
    for (const std::shared_ptr<ImageView>& view : {splash->splatter(), splash->logo(), splash->hxLogo()}) {
      ASSERT_TRUE(view->image());
      pictures.push_back(view->image());
    }
  }
  reachHome();
  ASSERT_EQ(controller->splash(), nullptr);
  for (const std::weak_ptr<UIImage>& picture : pictures) EXPECT_TRUE(picture.expired());
}

// Layouts on other profiles: each row makes its own root controller on its device.
class HomeLayoutTest : public UiScreenTest {
 protected:
  HomeLayoutTest() { world.makePlayer(); }

  std::shared_ptr<TorvandaController> rootOn(const char* model) {
    device_.emplace(model);
    return TorvandaController::create(world.shellServices(settings));
  }

  PlayerWorld world{loop};
  RecordingSettings settings{loop};

 private:
  std::optional<ScopedDevice> device_;
};

Point centre_of(const View& view) { return view.center(); }

TEST_F(HomeLayoutTest, TheSplashTakesThePhoneLayoutOnPhonesAndTheTabletsOnEveryOtherDevice) {
  const struct {
    const char* model;
    Size splatter, logo;
    Point splatterAt, logoAt, markAt, gameByAt;
    float mark;  // the maker's logo's side after its scale
    Size gameBy;
    float gameBySize;
  } rows[] = {
      {"iPhone8,1",
       {654, 308},
       {376, 141},
       {333, 157},
       {333, 187},
       {629, 332},
       {526, 332},
       45,
       {150, 30},
       11},
      {"iPad4,1",
       {654.5f, 308.5f},
       {376, 141.5f},
       {512, 304},
       {512, 384},
       {936, 690},
       {808, 690},
       75,
       {150, 30},
       17},
      // Neither phone nor tablet: the tablet layout at its scale of 1080 / 768.
      {"AppleTV5,3",
       {920.390625f, 433.828125f},
       {528.75f, 198.984375f},
       {960, 460},
       {960, 540},
       {1812, 986},
       {1647, 986},
       75,
       {210.9375f, 42.1875f},
       23},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    std::shared_ptr<TorvandaController> root = rootOn(row.model);
    const SplashScreen& splash = *root->splash();
    EXPECT_EQ(splash.splatter()->bounds().size, row.splatter);
    EXPECT_EQ(splash.logo()->bounds().size, row.logo);
    EXPECT_EQ(centre_of(*splash.splatter()), row.splatterAt);
    EXPECT_EQ(centre_of(*splash.logo()), row.logoAt);
    EXPECT_EQ(centre_of(*splash.hxLogo()), row.markAt);
    EXPECT_FLOAT_EQ(splash.hxLogo()->frame().size.width, row.mark);
    EXPECT_EQ(centre_of(*splash.gameBy()), row.gameByAt);
    EXPECT_EQ(splash.gameBy()->bounds().size, row.gameBy);
    EXPECT_EQ(splash.gameBy()->font().size, row.gameBySize);
    EXPECT_EQ(splash.gameBy()->text(), "A GAME BY");
    EXPECT_EQ(splash.gameBy()->textAlignment(), TextAlignment::Right);
    // The text ends just before the maker's logo.
    EXPECT_LT(splash.gameBy()->frame().maxX(), splash.hxLogo()->frame().minX());
    EXPECT_GT(splash.gameBy()->frame().maxX(), splash.hxLogo()->frame().minX() - 25);
  }
}

TEST_F(HomeLayoutTest, TheMenuRowRunsFromCareerToSignInOnePointApartOnEveryProfile) {
  const struct {
    const char* model;
    float y, bw, bh;
    float signInX;
    float textWidth;
    float careerX;
  } rows[] = {
      {"iPhone8,1", 313, 70, 51, 586, 362.0f / 3, 8},
      // Moved in by (25, 5) x 1.171875 from the notch, truncated; the text buttons 9.375 narrower.
      {"iPhone10,3", 306.5f, 70, 51, 701, 149.625f, 36.125f},
      {"iPad4,1", 694, 90, 60, 920, 211, 11},
      // Neither phone nor tablet: the phone sizes at its phone scale of 1080 / 320.
      {"AppleTV5,3", 899, 202, 148, 1685, 1043.0f / 3, 30},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    std::shared_ptr<TorvandaController> root = rootOn(row.model);
    auto home = std::make_shared<HomeScreen>(root->screen_view()->frame());
    const TDBlurredButton* order[] = {home->careerButton().get(),  home->tracksButton().get(),
                                      home->editorButton().get(),  home->multiplayerButton().get(),
                                      home->garageButton().get(),  home->statsButton().get(),
                                      home->facebookButton().get()};
    EXPECT_NEAR(order[0]->frame().minX(), row.careerX, 1e-3);
    for (int i = 0; i < 7; ++i) {
      SCOPED_TRACE(i);
      const Rect frame = order[i]->frame();
      EXPECT_EQ(frame.minY(), row.y);
      EXPECT_EQ(frame.size.height, row.bh);
      EXPECT_NEAR(frame.size.width, i < 3 ? row.textWidth : row.bw, 1e-3);
      if (i > 0) {
        EXPECT_NEAR(frame.minX(), order[i - 1]->frame().maxX() + 1, 1e-3);
      }
    }
    EXPECT_EQ(order[6]->frame().minX(), row.signInX);
    EXPECT_EQ(home->careerButton()->titleForState(kControlStateNormal), "CAREER");
    EXPECT_EQ(home->tracksButton()->titleForState(kControlStateNormal), "TRACKS");
    EXPECT_EQ(home->editorButton()->titleForState(kControlStateNormal), "EDITOR");
    for (int i = 3; i < 7; ++i) {
      ASSERT_TRUE(order[i]->imageForState(kControlStateNormal));
      EXPECT_EQ(order[i]->imageForState(kControlStateNormal)->renderingMode(), ImageRenderingMode::Template);
    }
    EXPECT_EQ(home->screenId(), 1);
    EXPECT_FALSE(home->back());
  }
}

using HomeScreenTest = RootControllerTest;

TEST_F(HomeScreenTest, EachShowSpringsTheLogoInAndHidingHidesIt) {
  reachHome();
  auto home = active<HomeScreen>();
  ASSERT_TRUE(home);
  loop.advance(0.6);  // the first show's spring too
  EXPECT_EQ(home->logo()->presentation().alpha, 1);
  EXPECT_EQ(home->logo()->transform(), AffineTransform::identity());
  ASSERT_TRUE(controller->status_bar());
  EXPECT_TRUE(controller->status_bar()->backButton()->isHidden());

  controller->showMultiplayer();
  finishSwitch();
  EXPECT_TRUE(home->isHidden());
  EXPECT_EQ(home->logo()->alpha(), 0);
  EXPECT_FALSE(controller->status_bar()->backButton()->isHidden());

  // Back home: the logo waits 0.2 s at 1.5 times its size, then springs in within 0.7 s.
  controller->back();
  loop.advance(kFade + 0.1);
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  EXPECT_EQ(home->logo()->presentation().alpha, 0);
  EXPECT_FLOAT_EQ(home->logo()->presentation().transform.a, 1.5f);
  loop.advance(0.81);
  EXPECT_FLOAT_EQ(home->logo()->presentation().alpha, 1);
  EXPECT_EQ(home->logo()->presentation().transform, AffineTransform::identity());
  EXPECT_TRUE(controller->status_bar()->backButton()->isHidden());
  EXPECT_EQ(controller->transitionBg(), nullptr);
}

class HomeMusicTest : public RootControllerTest {
 protected:
  void SetUp() override { sound_init(); }
  void TearDown() override { sound_destroy(); }
  static bool playing(int cue) {
    bool active = false;
    sound_bank.music_prompts[cue].isActive(&active);
    return active;
  }
};

TEST_F(HomeMusicTest, TheMenuMusicBeginsOnceAndLaterShowsLetItPlayOn) {
  reachHome();
  EXPECT_TRUE(playing(1));
  // A cue begun meanwhile would be ended if home began cue 1 again.
  ASSERT_EQ(sound_bank.music_prompts[7].begin(), 0);
  controller->showMultiplayer();
  finishSwitch();
  controller->back();
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  EXPECT_TRUE(playing(1));
  EXPECT_TRUE(playing(7));

  // Another screen's music stopped it: home begins it again.
  sound_begin_music_cue(3);
  EXPECT_FALSE(playing(1));
  controller->showTrackBrowser();
  finishSwitch();
  controller->back();
  finishSwitch();
  EXPECT_TRUE(playing(1));
  EXPECT_FALSE(playing(3));
}

TEST_F(HomeScreenTest, EveryButtonReachesTheRootController) {
  reachHome();
  auto home = active<HomeScreen>();
  ASSERT_TRUE(home);
  const struct {
    const char* name;
    std::shared_ptr<TDBlurredButton> button;
    int screen;
  } rows[] = {
      {"career", home->careerButton(), TorvandaController::kScreenCareer},
      {"tracks", home->tracksButton(), TorvandaController::kScreenTrackBrowser},
      {"editor", home->editorButton(), TorvandaController::kScreenEditorBrowser},
      {"multiplayer", home->multiplayerButton(), TorvandaController::kScreenMultiplayer},
      {"achievements", home->statsButton(), TorvandaController::kScreenAchievements},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tap(middleOf(*row.button));
    finishSwitch();
    EXPECT_EQ(controller->getActiveScreen(), row.screen);
    controller->back();
    finishSwitch();
    ASSERT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
  }

  // The garage goes through the shell (the same that the player data calls).
  AppShell::setSharedInstance(world.shell);
  tap(middleOf(*home->garageButton()));
  EXPECT_EQ(world.shell->count("showGarageWithOptions"), 1);

  // Signed out of the social service and of the game centre: the sign-in offer says what comes first.
  tap(middleOf(*home->facebookButton()));
  ASSERT_EQ(controller->alertsView()->subviews().size(), 1u);
  auto alert = std::dynamic_pointer_cast<TDAlert>(controller->alertsView()->subviews()[0]);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertAction(), 0);
  EXPECT_EQ(alert->captionLabel()->text(), "Game centre account required");
}

TEST_F(HomeScreenTest, ATouchedButtonComesToTheFrontOfTheRow) {
  reachHome();
  auto home = active<HomeScreen>();
  ASSERT_TRUE(home);
  window->touchBegan(1, middleOf(*home->tracksButton()));
  EXPECT_EQ(home->subviews().back(), home->tracksButton());
  window->touchEnded(1, {1, 1});  // released outside: nothing opens
  finishSwitch();
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome);
}

}  // namespace splash_home
}  // namespace
