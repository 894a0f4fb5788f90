// What the player sees when a signed-in account is restored on this device: the "WELCOME BACK"
// alert over home, drawn with GL on a phone and a tablet.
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

INSTANTIATE_TEST_SUITE_P(Devices, SignInPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace
