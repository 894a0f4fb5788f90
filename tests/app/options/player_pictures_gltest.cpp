// The registration dialog and the player panel as the player sees them on a phone and a tablet
// (headless GL, hand-driven clock): the registration with a country chosen and the alias coloured in
// its note; the panel signed out in the options (alias line, country button, the nation's flag, the
// game-centre hint) and signed in (the round picture fetched over TLS, alias, country, SIGN OUT).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/options/country_picker.h"
#include "app/options/home_player_registration.h"
#include "app/options/options_player_menu.h"
#include "app/options/options_view.h"
#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "common/texture/image_file.h"
#include "platform/foundation/notification_center.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/fake_game_center.h"
#include "tests/support/online_player.h"
#include "tests/support/picture_ink.h"
#include "tests/support/test_game_server.h"
#include "tests/support/test_tls.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

bool player_white(const UIImage::Pixel& p) { return p.r > 215 && p.g > 215 && p.b > 215; }
// The alias colour 0x08DFFF of the registration's note.
bool player_alias_blue(const UIImage::Pixel& p) { return p.r < 90 && p.g > 170 && p.b > 210; }
// The sand of the nation's flag (0xE39B4F).
bool player_flag_sand(const UIImage::Pixel& p) { return p.r > 190 && p.g > 125 && p.g < 185 && p.b < 120; }
// The served picture's red.
bool player_picture_red(const UIImage::Pixel& p) { return p.r > 180 && p.g < 70 && p.b < 70; }

// A picture of one colour, as PNG bytes.
std::string player_red_picture_bytes(int side) {
  std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 220;
    rgba[i + 1] = 30;
    rgba[i + 2] = 30;
    rgba[i + 3] = 255;
  }
  ByteBuffer png = image_encode_png(rgba.data(), side, side);
  return std::string(reinterpret_cast<const char*>(png.data), static_cast<size_t>(png.length));
}

class PlayerPicturesTest : public DevicePicturesTest {
 protected:
  void SetUp() override {
    DevicePicturesTest::SetUp();
    test_use_online_graph(world, tls, graph, gameCenter);
    controller = TorvandaController::create(world.shellServices(settings));
    loop.advance(3.2);  // splash, home, its cover gone
  }
  // The options opened on the player page, faded in.
  std::shared_ptr<OptionsPlayerMenu> openPanel() {
    controller->showSettingsWithActiveScreen(OptionsView::kPlayerPage);
    loop.advance(OptionsView::kSlideSeconds + 0.01);
    return controller->optionsView()->playerView();
  }
  // The label's text drawn in the colour somewhere in its frame.
  int inkOf(const UIImage& image, const View& view, const PixelTest& test) const {
    return ink(image, pixels_of(view, *controller->view()), test).count;
  }

  TestTls tls;
  TestGameServer graph{&tls};
  FakeGameCenter gameCenter{world.center};
  std::shared_ptr<TorvandaController> controller;
};

TEST_P(PlayerPicturesTest, RegistrationWithACountryAndTheColouredAlias) {
  gameCenter.signIn("Dusty Rider");
  controller->showPlayerRegistrationWithPlayerId(0);
  std::shared_ptr<HomePlayerRegistration> dialog = controller->playerRegistration();
  ASSERT_TRUE(dialog);
  loop.advance(HomePlayerRegistration::kFadeSeconds + 0.01);
  TDPlayer::currentPlayer().setCountry("DE");
  NotificationCenter::defaultCenter().postNotificationName(kCountryChangedNotification);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "player_registration");
  ASSERT_TRUE(image);

  EXPECT_GT(inkOf(*image, *dialog->caption(), player_white), 150) << "the caption";
  EXPECT_GT(inkOf(*image, *dialog->noteLabel(), player_white), 150) << "the note";
  EXPECT_GT(inkOf(*image, *dialog->noteLabel(), player_alias_blue), 40) << "the alias in blue";
  EXPECT_GT(inkOf(*image, *dialog->countryInput(), player_white), 60) << "Germany, now in white";
  EXPECT_EQ(inkOf(*image, *dialog->countryInput(), player_alias_blue), 0) << "not the prompt's blue";
  const Rect flag = pixels_of(*dialog->flag(), *controller->view());
  EXPECT_GT(flag.size.width, 20);
  // Germany's flag of our own covers its frame with colour, not the dark backdrop.
  const Ink lit = ink(*image, inset(flag, 2), [](const UIImage::Pixel& p) { return p.r + p.g + p.b > 150; });
  EXPECT_GT(lit.count, static_cast<int>(inset(flag, 2).size.width * inset(flag, 2).size.height) / 3);
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  const Rect done = pixels_of(*dialog->confirmButton(), *controller->view());
  EXPECT_LE(done.maxY(), h() + 1) << "DONE on screen";
  // DONE in the confirm style's blue (a disabled one would be grey), SKIP light; both with titles.
  const Rect doneArea = inset(done, 6);
  const int done_pixels = static_cast<int>(doneArea.size.width * doneArea.size.height);
  EXPECT_GT(ink(*image, doneArea, [](const UIImage::Pixel& p) { return p.b > 170 && p.r < 110; }).count,
            done_pixels / 2)
      << "DONE enabled";
  const auto dark = [](const UIImage::Pixel& p) { return p.r < 90 && p.g < 90 && p.b < 110; };
  EXPECT_GT(ink(*image, doneArea, dark).count, 20) << "DONE's title";
  const Rect skipArea = inset(pixels_of(*dialog->cancelButton(), *controller->view()), 6);
  EXPECT_GT(ink(*image, skipArea, player_white).count,
            static_cast<int>(skipArea.size.width * skipArea.size.height) / 3)
      << "SKIP";
  EXPECT_GT(ink(*image, skipArea, dark).count, 20) << "SKIP's title";
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(PlayerPicturesTest, PanelSignedOutShowsAliasNationFlagAndHint) {
  TDPlayer::currentPlayer().setAlias("");
  TDPlayer::currentPlayer().setCountry("xx");
  TDPlayer::currentPlayer().setServerID("ABCDEFGH");
  std::shared_ptr<OptionsPlayerMenu> panel = openPanel();
  ASSERT_TRUE(panel);
  std::shared_ptr<UIImage> image = draw(*controller->view(), "player_panel_signed_out");
  ASSERT_TRUE(image);

  EXPECT_EQ(panel->aliasLabel()->text(), "Player 1");
  EXPECT_GT(inkOf(*image, *panel->aliasLabel(), player_white), 80) << "the alias";
  EXPECT_GT(inkOf(*image, *panel->countryButton(), player_white), 80) << "Dustrek Nation on the button";
  const Rect flag = pixels_of(*panel->flag(), *controller->view());
  EXPECT_GT(ink(*image, flag, player_flag_sand).count,
            static_cast<int>(flag.size.width * flag.size.height) / 5)
      << "the nation's flag";
  ASSERT_TRUE(panel->hintLabel());
  // Its thin strokes over the dialog's dark backdrop: light, not all of them pure white.
  EXPECT_GT(inkOf(*image, *panel->hintLabel(),
                  [](const UIImage::Pixel& p) { return p.r > 170 && p.g > 170 && p.b > 170; }),
            60)
      << "the game-centre hint";
  ASSERT_TRUE(panel->idLabel());
  EXPECT_GT(inkOf(*image, *panel->idLabel(), [](const UIImage::Pixel& p) { return p.r > 140 && p.g > 140; }),
            20)
      << "the server id";
  // Each element below the one before, all inside the panel and on screen.
  const View& root = *controller->view();
  float last = -1;
  for (const View* view :
       {static_cast<const View*>(panel->aliasLabel().get()),
        static_cast<const View*>(panel->countryButton().get()), static_cast<const View*>(panel->flag().get()),
        static_cast<const View*>(panel->hintLabel().get()),
        static_cast<const View*>(panel->idLabel().get())}) {
    const Rect r = pixels_of(*view, root);
    EXPECT_GT(r.origin.y, last);
    EXPECT_LE(r.maxY(), h() + 1);
    last = r.origin.y;
  }
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(PlayerPicturesTest, PanelWithLoginShowsTheCountrysFlagClearOfItsButtons) {
  gameCenter.signIn("Dusty Rider");
  TDPlayer::currentPlayer().setCountry("GB");
  std::shared_ptr<OptionsPlayerMenu> panel = openPanel();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(panel->loginButton());
  std::shared_ptr<UIImage> image = draw(*controller->view(), "player_panel_login");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  const Rect flag = pixels_of(*panel->flag(), root);
  const int area = static_cast<int>(flag.size.width * flag.size.height);
  // The Union Flag's blue and red.
  EXPECT_GT(ink(*image, flag, [](const UIImage::Pixel& p) { return p.b > 80 && p.r < 40 && p.g < 60; }).count,
            area / 10);
  EXPECT_GT(
      ink(*image, flag, [](const UIImage::Pixel& p) { return p.r > 150 && p.g < 60 && p.b < 80; }).count,
      area / 20);
  // A clear gap of at least four points above and below.
  const float gap = 4 * static_cast<float>(image->pixelWidth()) / static_cast<float>(TorvandaController::w());
  EXPECT_GE(flag.minY(), pixels_of(*panel->countryButton(), root).maxY() + gap) << "the country button";
  EXPECT_LE(flag.maxY() + gap, pixels_of(*panel->loginButton(), root).minY()) << "LOGIN";
  EXPECT_GT(inkOf(*image, *panel->loginButton()->titleLabel(), player_white), 30) << "LOGIN's title";
  EXPECT_TRUE(missedImages.empty());
}

TEST_P(PlayerPicturesTest, PanelSignedInShowsTheRoundPictureAliasAndSignOut) {
  graph.servePicture("graph/1001/picture", player_red_picture_bytes(64));
  world.social.signIn("1001", "tok-1");
  TDPlayer::currentPlayer().setIsFacebookSignedIn(true);
  TDPlayer::currentPlayer().setAlias("Dusty Rider");
  TDPlayer::currentPlayer().setCountry("DE");
  std::shared_ptr<OptionsPlayerMenu> panel = openPanel();
  ASSERT_TRUE(panel && panel->pictureView());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!panel->pictureView()->image() && std::chrono::steady_clock::now() < give_up) {
    loop.advance(0.002);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(panel->pictureView()->image()) << "the picture arrived";
  std::shared_ptr<UIImage> image = draw(*controller->view(), "player_panel_signed_in");
  ASSERT_TRUE(image);

  const Rect square = pixels_of(*panel->pictureView(), *controller->view());
  const float side = square.size.width;
  const Rect middle =
      rect_make(square.origin.x + side * 0.3f, square.origin.y + side * 0.3f, side * 0.4f, side * 0.4f);
  EXPECT_GT(ink(*image, middle, player_picture_red).count, static_cast<int>(side * side * 0.16f * 0.9f))
      << "the picture";
  // Round: the square's corners show no picture.
  const Rect corner = rect_make(square.origin.x + 1, square.origin.y + 1, side * 0.12f, side * 0.12f);
  EXPECT_EQ(ink(*image, corner, player_picture_red).count, 0) << "the corner is cut";
  // The white outline at the circle's left edge.
  const Rect rim = rect_make(square.origin.x - 1, square.origin.y + side * 0.45f, 4, side * 0.1f);
  EXPECT_GT(ink(*image, rim, [](const UIImage::Pixel& p) { return p.g > 160 && p.b > 160; }).count, 0)
      << "the outline";
  EXPECT_GT(inkOf(*image, *panel->signedInAliasLabel(), player_white), 80) << "the alias";
  EXPECT_EQ(panel->countryLabel()->text(), "GERMANY");
  EXPECT_GT(inkOf(*image, *panel->countryLabel(), player_white), 40) << "the country";
  EXPECT_GT(inkOf(*image, *panel->signOutButton(), player_white), 40) << "SIGN OUT";
  EXPECT_LE(pixels_of(*panel->signOutButton(), *controller->view()).maxY(), h() + 1);
  EXPECT_TRUE(missedImages.empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayerPicturesTest, testing::Values("iPhone8,1", "iPad7,5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Phone" : "Tablet");
                         });

}  // namespace
