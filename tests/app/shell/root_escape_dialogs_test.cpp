// Escape and a controller's B over the dialogs that close through a button of their own (an X,
// CLOSE, CANCEL, LATER or SUPER!) rather than a message alert's cancel button: each press is a tap
// on that button, so the dialog closes as that tap closes it, and only once the button shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/career/event_unlock_alert.h"
#include "app/editor/editor_browser_menu.h"
#include "app/online/facebook_upsell_alert.h"
#include "app/online/leaderboard_alert.h"
#include "app/online/rating_prompt_alert.h"
#include "app/options/country_picker.h"
#include "app/player/td_player.h"
#include "app/results/levelup_alert.h"
#include "app/results/sharing_alert.h"
#include "app/toolkit/td_icon_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/online/reachable_root_fixture.h"
#include "ui/ui_image.h"

namespace {
namespace root_escape_dialogs {

// Makes a plain image for the sharing dialog, every byte 90. The buffer must hold width times
// height times four channel bytes, here 40 * 30 * 4 = 4800, because imageWithRGBA gets a bare
// pointer without a length.
std::shared_ptr<UIImage> still() {
  std::vector<uint8_t> rgba(40 * 30 * 4, 90);
  return UIImage::imageWithRGBA(rgba.data(), 40, 30, 1);
}

class EscapeDialogsTest : public GameCentreRootTest {
 protected:
  // Widens the typed alert to a View so that rows for different dialogs fit the one signature of
  // open; a null result stops the test at the assertion on the dialog.
  template <typename Alert>
  std::shared_ptr<View> top() const {
    return topAlertOf<Alert>();
  }
};

TEST_F(EscapeDialogsTest, EachDialogClosesThroughItsOwnCloseButtonOnceThatShows) {
  const struct {
    const char* what;
    std::function<std::shared_ptr<View>()> open;
    // Gets the view that open returned in the same row and casts it down unchecked, so both
    // functions of a row must name the same dialog class.
    std::function<std::shared_ptr<Control>(View&)> button;
    double shownAfter;  // seconds until the button shows and takes taps
  } rows[] = {
      {"the track's leaderboard (X)",
       [&] {
         controller->showLeaderboardForTrackInfo({{"id", "77"}, {"title", "Quarry Loop"}});
         return top<LeaderboardAlert>();
       },
       [](View& v) { return static_cast<LeaderboardAlert&>(v).closeButton(); }, 0.31},
      {"the sharing dialog (CLOSE)",
       [&] {
         controller->showSharingAlertWithImage(still(), {{"title", "Ridge"}}, Json::object());
         return top<SharingAlert>();
       },
       [](View& v) { return static_cast<SharingAlert&>(v).closeButton(); }, 0.5},
      {"the social sign-in offer (CANCEL)",
       [&] {
         controller->showFacebookUpsell();
         return top<FacebookUpsellAlert>();
       },
       [](View& v) { return static_cast<FacebookUpsellAlert&>(v).closeButton(); }, 0.4},
      {"the country picker (X)",
       [&] {
         controller->playerRegistrationShowCountryPickerWithCountry("FI");
         return top<CountryPicker>();
       },
       [](View& v) { return static_cast<CountryPicker&>(v).closeButton(); }, 0.31},
      {"a new event (SUPER!)",
       [&] {
         controller->showEventUnlockedAlert("E3");  // no rating question after it
         return top<EventUnlockAlert>();
       },
       [](View& v) { return static_cast<EventUnlockAlert&>(v).closeButton(); }, 1.4},
      {"a new level (SUPER!)",
       [&] {
         controller->showLevelupAlertWithTokens(0, 0, 0, 1, 2, 0);
         return top<LevelupAlert>();
       },
       [](View& v) { return static_cast<LevelupAlert&>(v).closeButton(); }, 0.95},
      {"the rating question (LATER)",
       [&] {
         // Made here rather than by a controller call, so the test itself has to put it in the
         // container before it starts to show.
         auto alert = std::make_shared<RatingPromptAlert>();
         controller->addAlert(alert);
         alert->showWithTrigger("Short");
         return std::static_pointer_cast<View>(alert);
       },
       [](View& v) { return static_cast<RatingPromptAlert&>(v).laterButton(); },
       4 * RatingPromptAlert::kStepSeconds + 0.01},
      {"the own tracks' list menu (its overlay)",
       [&] {
         auto menu = std::make_shared<EditorBrowserMenu>(controller->view()->bounds());
         controller->addAlert(menu);
         menu->showWithActiveBrowser(0);
         return std::static_pointer_cast<View>(menu);
       },
       [](View& v) { return static_cast<EditorBrowserMenu&>(v).overlay(); }, 0.5},
  };
  // The rows share one controller and one clock, so each must leave the container empty for the
  // next; a failed ASSERT ends the whole test, not just its row.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const double opened = loop.now();
    std::shared_ptr<View> dialog = row.open();
    ASSERT_TRUE(dialog);
    std::shared_ptr<Control> button = row.button(*dialog);
    ASSERT_TRUE(button);
    int taps = 0;
    // Counts beside the dialog's own handler, which still has to close it, so one press is checked
    // both for its tap and for its effect.
    button->addTarget(
        {}, [&taps](Control&) { ++taps; }, kControlEventTouchUpInside);
    // Rows at 0.5 s or less skip this early press. For the new event it comes 0.1 s after opening,
    // well before the button takes taps at 1.4 s.
    if (row.shownAfter > 0.5) {
      // Before its close button shows, the dialog stays.
      loop.advance(0.1);
      window->pressBack();
      EXPECT_EQ(taps, 0);
    }
    // Waits for what is left since opening: 1.4 - 0.1 = 1.3 s for the new event, the full 0.31 s
    // for the leaderboard.
    loop.advance(opened + row.shownAfter - loop.now());
    window->pressBack();
    EXPECT_EQ(taps, 1) << "one press, one tap on the close button";
    // Leaves time for the closing to finish. The container may be gone once it has no alerts, so
    // null passes below as well as empty.
    loop.advance(2);
    EXPECT_EQ(dialog->superview(), nullptr);
    EXPECT_TRUE(!controller->alertsView() || controller->alertsView()->subviews().empty());
  }
  EXPECT_EQ(controller->getActiveScreen(), TorvandaController::kScreenHome) << "home stays under them";
}

}  // namespace root_escape_dialogs
}  // namespace
