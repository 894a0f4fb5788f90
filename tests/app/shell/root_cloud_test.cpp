// The root controller's side of the cloud copy of the profile: the warning of a device without a
// cloud account.
#include <gtest/gtest.h>

#include "app/shell/settings_keys.h"
#include "app/toolkit/td_alert.h"
#include "platform/foundation/cloud_key_value_store.h"
#include "tests/app/shell/root_controller_fixture.h"
#include "ui/label.h"

namespace {

// A device without a cloud account for the test's length.
class NoCloudAccount {
 public:
  NoCloudAccount() { CloudKeyValueStore::setAccountAvailable(false); }
  ~NoCloudAccount() { CloudKeyValueStore::setAccountAvailable(true); }
};

class RootCloudTest : public RootControllerTest {
 protected:
  std::shared_ptr<TDAlert> cloudWarning() const {
    if (!controller->alertsView()) return nullptr;
    for (const auto& view : controller->alertsView()->subviews()) {
      auto alert = std::dynamic_pointer_cast<TDAlert>(view);
      if (alert && alert->captionLabel() && alert->captionLabel()->text() == "Cloud save is disabled") {
        return alert;
      }
    }
    return nullptr;
  }
};

TEST_F(RootCloudTest, WithoutAccountTheWarningComesASecondAfterEachHomeShowUntilStopWarning) {
  NoCloudAccount none;
  reachHome();
  loop.advance(0.9 - 0.01 - kFade);  // home's show began one fade before reaching home
  EXPECT_EQ(cloudWarning(), nullptr);
  loop.advance(0.2 + TDAlert::kAnimationSeconds);
  std::shared_ptr<TDAlert> warning = cloudWarning();
  ASSERT_NE(warning, nullptr);

  warning->confirm();  // "Dismiss": it comes back at the next show
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(cloudWarning(), nullptr);
  showHomeAgain();
  loop.advance(1.0 + TDAlert::kAnimationSeconds);
  warning = cloudWarning();
  ASSERT_NE(warning, nullptr);

  warning->cancel();  // "Stop warning"
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_TRUE(settings.boolForKey(kSkipIcloudWarningSetting));
  for (int show = 0; show < 3; ++show) {
    showHomeAgain();
    loop.advance(1.0 + TDAlert::kAnimationSeconds);
    EXPECT_EQ(cloudWarning(), nullptr) << "show " << show;
  }
}

TEST_F(RootCloudTest, WithAnAccountNoWarningComes) {
  reachHome();
  loop.advance(1.5);
  EXPECT_EQ(cloudWarning(), nullptr);
}

}  // namespace
