// An own track's way from the own-track browser through its detail screen to the server, as the
// player taps it with the root controller switching the screens: the card, a typed title, a type,
// PUBLISH and the consent; the published list then shows it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/editor/editor_browser_cell.h"
#include "app/editor/editor_browser_screen.h"
#include "app/editor/editor_detail_screen.h"
#include "app/editor/publish_alert.h"
#include "app/editor/track_type_alert.h"
#include "app/online/publish_consent_alert.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/editor/browser_themes.h"
#include "tests/app/shell/root_server_fixture.h"
#include "tests/support/fake_reachability.h"
#include "tests/support/online_player.h"

namespace {
namespace own_track_detail_flow {

constexpr const char* kServerId = "5151";
constexpr const char* kUserId = "2002";
constexpr const char* kToken = "tok-FLOW-2";

// The root controller with the test game server reachable and the player signed in with the social
// service, known to the server, at home; the three themes loaded.
class OwnTrackFlowTest : public RootServerTest {
 protected:
  void SetUp() override {
    window.reset();
    controller.reset();
    ShellServices services = world.shellServices(settings);
    services.reachability = [] {
      auto monitor = std::make_unique<FakeReachability>();
      monitor->set(true);
      return monitor;
    };
    controller = TorvandaController::create(services);
    window = std::make_shared<Window>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                static_cast<float>(TorvandaController::h())));
    window->setRootViewController(controller);
    reachHome();
    world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
    server.addPlayer({.server_id = kServerId, .fbid = test_hashed_social_id(kUserId), .token = kToken});
    world.social.signIn(kUserId, kToken);
    TDPlayer::currentPlayer().setIsFacebookSignedIn(true);
    TDPlayer::currentPlayer().setServerID(kServerId);
    settleRequests();
    server.clearRequests();
  }
  // The alert of the kind on top of the alert layer, once its opening has run.
  template <typename Alert>
  std::shared_ptr<Alert> topAlert() {
    loop.advance(TDAlert::kAnimationSeconds + 0.01);
    if (!controller->alertsView() || controller->alertsView()->subviews().empty()) return nullptr;
    return std::dynamic_pointer_cast<Alert>(controller->alertsView()->subviews().back());
  }

 private:
  BrowserThemes themes_;
};

TEST_F(OwnTrackFlowTest, ATrackTitledAndTypedOnItsDetailIsPublishedAndListed) {
  // A track the editor saved and test-drove, its place already picked.
  const Json document = {
      {"theme", "theme1"}, {"area", {2, 2}}, {"road", {{{"points", {{0, 0}, {400, 0}, {400, 400}}}}}}};
  const int id =
      static_cast<int>(Database::sharedDatabase().insertConstructionTrack({{"title", "Untitled track"},
                                                                           {"data", document.dump()},
                                                                           {"city", "Brno"},
                                                                           {"country", "CZ"},
                                                                           {"length", 1200.0}}));
  Database::sharedDatabase().updateConstructionTrackWithId(
      id, {{"time", 5820},
           {"ghost",
            Json{{"checkpoints", {2100}}, {"replay", "[[1,2]]"}, {"car_data", {{"car", "T1C2"}}}}.dump()}});

  controller->showEditorBrowser();
  finishSwitch();
  auto browser = active<EditorBrowserScreen>();
  ASSERT_TRUE(browser);
  browser->setListType(kOwnTrackListConstruction);
  loop.advance(0.61);
  browser->colView()->layoutIfNeeded();
  auto card =
      std::dynamic_pointer_cast<EditorBrowserCell>(browser->colView()->cellForItemAtIndexPath({0, 0}));
  ASSERT_TRUE(card);
  tap(middleOf(*card));
  finishSwitch();
  auto detail = active<EditorDetailScreen>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(controller->getActiveScreen(), EditorDetailScreen::kScreenId);
  loop.advance(0.31);

  tap(middleOf(*detail->titleInput()));
  detail->titleInput()->insertText("Quarry Loop");
  detail->titleInput()->pressReturn();
  tap(middleOf(*detail->typeInput()));
  auto types = topAlert<TrackTypeAlert>();
  ASSERT_TRUE(types);
  tap(middleOf(*types->typeButtons()[2]));
  tap(middleOf(*types->closeButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  EXPECT_EQ(detail->typeInput()->text(), track_type_name(2));

  tap(middleOf(*detail->publishButton()));
  auto checklist = topAlert<PublishAlert>();
  ASSERT_TRUE(checklist);
  ASSERT_TRUE(checklist->publishButton()->isEnabled()) << "every check passes";
  tap(middleOf(*checklist->publishButton()));
  auto consent = topAlert<PublishConsentAlert>();
  ASSERT_TRUE(consent);
  tap(middleOf(*consent->confirmButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  settleRequests();

  ASSERT_EQ(server.requestsTo("track/publish").size(), 1u);
  const ReceivedRequest sent = server.requestsTo("track/publish")[0];
  EXPECT_EQ(sent.value("title"), "Quarry Loop");
  EXPECT_EQ(sent.value("type"), "2");
  EXPECT_EQ(sent.value("city"), "Brno");
  EXPECT_EQ(Json::parse(sent.value("data"))["track_data"]["road"], document["road"]);
  EXPECT_EQ(Database::sharedDatabase().getConstructionTracks().size(), 0u) << "no longer under construction";

  // The result's OK leads back to the browser's published tracks, where the server lists it.
  auto result = topAlert<TDAlert>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->alertAction(), PublishAlert::kActionPublished);
  tap(middleOf(*result->cancelButton()));
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  finishSwitch();
  settleRequests();
  loop.advance(0.61);
  EXPECT_EQ(active<EditorBrowserScreen>(), browser);
  EXPECT_EQ(browser->listType(), kOwnTrackListPublished);
  ASSERT_EQ(browser->loadedTracks().size(), 1u);
  EXPECT_EQ(browser->loadedTracks()[0].value("title", ""), "Quarry Loop");
}

}  // namespace own_track_detail_flow
}  // namespace
