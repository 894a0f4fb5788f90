// What the player sees when the profile comes back from elsewhere: the "WELCOME BACK" alert of a
// restored account and the banner of a profile synced from another device, over home, drawn with GL
// on a phone and a tablet.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/player/server_reply.h"
#include "app/player/td_player.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_alert.h"
#include "platform/services/social_sign_in.h"
#include "tests/support/device_pictures_test.h"
#include "tests/support/online_player.h"
#include "tests/support/picture_ink.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {

bool bright(const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool coloured(const UIImage::Pixel& p) {
  return std::abs(p.r - p.g) > 30 || std::abs(p.g - p.b) > 30 || std::abs(p.r - p.b) > 30;
}

using SignInPicturesTest = DevicePicturesTest;

TEST_P(SignInPicturesTest, AWelcomeBackAlertShowsItsCaptionMessageAndTheManager) {
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  loop.advance(3.2);  // splash, home, its cover gone
  world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
  world.social.signIn("social-user-7", "TOKEN-7");
  const std::string hashed = TDPlayer::currentPlayer().getHashedFacebookID();
  const Json reply = {{"code", 0},
                      {"result",
                       {{"fb_id", hashed},
                        {"alias", "Mara"},
                        {"country", "CZ"},
                        {"server_id", "4242"},
                        {"auth_key", "KEY"}}}};
  controller->getRemotePlayerResult(ServerReply{
      .outcome = ServerOutcome::Succeeded, .code = 0, .object = std::make_shared<const Json>(reply)});
  loop.advance(TDAlert::kAnimationSeconds + 0.05);
  ASSERT_TRUE(controller->alertsView());
  auto alert = std::dynamic_pointer_cast<TDAlert>(controller->alertsView()->subviews().back());
  ASSERT_TRUE(alert);
  ASSERT_EQ(alert->captionLabel()->text(), "WELCOME BACK");

  std::shared_ptr<UIImage> image = draw(*controller->view(), "welcome_back");
  ASSERT_TRUE(image);
  const View& root = *controller->view();
  // The caption and the message are drawn as text where their labels stand.
  const Rect caption = pixels_of(*alert->captionLabel(), root);
  const Rect message = pixels_of(*alert->label(), root);
  EXPECT_GT(ink(*image, caption, bright).count, 30) << "caption";
  EXPECT_GT(ink(*image, message, bright).count, 30) << "message";
  // The forest manager stands beside them in colour.
  ASSERT_TRUE(alert->figureView());
  const Rect figure = pixels_of(*alert->figureView(), root);
  EXPECT_GT(ink(*image, inset(figure, 2), coloured).count, figure.size.width * figure.size.height / 10);
}

TEST_P(SignInPicturesTest, TheSyncedBannerSlidesInAlongTheTopOverHome) {
  std::shared_ptr<TorvandaController> controller = TorvandaController::create(world.shellServices(settings));
  loop.advance(3.2);
  controller->showMessageAfterGameSaveLoaded();
  loop.advance(0.35);
  ASSERT_TRUE(controller->alertsView());
  std::shared_ptr<View> banner = controller->alertsView()->subviews().back();
  auto label = std::dynamic_pointer_cast<Label>(banner->subviews().at(0));
  ASSERT_TRUE(label);
  ASSERT_EQ(label->text(), "iCloud Progress Synced");

  std::shared_ptr<UIImage> image = draw(*controller->view(), "synced_banner");
  ASSERT_TRUE(image);
  const float s = TorvandaController::iphone_scale();
  // Slid down into view: its top edge on the screen's.
  const float middleY = banner->presentation().center.y;
  EXPECT_EQ(middleY, static_cast<float>(static_cast<int>(20 * s)));
  const Rect strip = rect_make(0, middleY - 20 * s, w(), 40 * s);
  // A light grey strip across the top, with dark text in its middle and none at its ends.
  auto lightGrey = [](const UIImage::Pixel& p) {
    return p.r > 215 && p.r < 245 && std::abs(p.r - p.g) < 6 && std::abs(p.g - p.b) < 6;
  };
  auto dark = [](const UIImage::Pixel& p) { return p.r < 90 && p.g < 90 && p.b < 90; };
  const float area = strip.size.width * strip.size.height;
  EXPECT_GT(ink(*image, strip, lightGrey).count, area * 0.8f);
  const Rect middle = rect_make(strip.midX() - 150 * s, strip.minY(), 300 * s, strip.size.height);
  const Ink text = ink(*image, middle, dark);
  EXPECT_GT(text.count, 100) << "the text";
  EXPECT_NEAR((text.x0 + text.x1) / 2.0f, strip.midX(), 6 * s) << "centred";
  EXPECT_EQ(ink(*image, rect_make(0, 0, 60 * s, strip.size.height), dark).count, 0);
  // Home goes on under it, in colour.
  const Rect below = rect_make(0, strip.maxY() + 20 * s, w(), h() - strip.maxY() - 20 * s);
  EXPECT_GT(ink(*image, below, coloured).count, below.size.width * below.size.height / 4);
}

INSTANTIATE_TEST_SUITE_P(Devices, SignInPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace
