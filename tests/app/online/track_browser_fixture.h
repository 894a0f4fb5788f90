#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/online/track_browser_cell.h"
#include "app/online/track_browser_screen.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/toolkit/td_loader_view.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "tests/app/editor/editor_browser_fixture.h"
#include "tests/app/shell/root_server_fixture.h"
#include "tests/support/online_player.h"
#include "tests/support/sqlite_file.h"
#include "ui/label.h"

// The track browser of its own in the root controller's window at home, on the hand-driven clock:
// its shell calls go to the world's shell fake (whose alerts go into the root view), its requests to
// the test game server, the local store into the world's temporary folder.
class TrackBrowserTest : private BrowserDevice, public RootServerTest {
 public:
  // The caption's fade out and in; the list's fade out and in fits into it.
  static constexpr double kFades = 0.61;
  static constexpr const char* kServerId = "4242";
  static constexpr const char* kUserId = "1001";
  static constexpr const char* kToken = "tok-SECRET-1";

 protected:
  explicit TrackBrowserTest(const char* model = "iPhone8,1") : BrowserDevice(model) {}

  void SetUp() override {
    reachHome();
    AppShell::setSharedInstance(world.shell);
    world.shell->root = controller->view();
    world.shell->networkReachable = true;
    world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
    // The home screen's own requests are answered and forgotten.
    settleRequests();
    server.clearRequests();
  }
  void TearDown() override {
    if (screen) screen->removeFromSuperview();
    screen.reset();
  }

  TrackBrowserScreen& makeScreen() {
    if (screen) screen->removeFromSuperview();
    screen = std::make_shared<TrackBrowserScreen>(controller->screen_view()->bounds(), world.center);
    controller->screen_view()->addSubview(screen);
    return *screen;
  }
  FakeAppShell& shell() { return *world.shell; }
  // Requests answered, then the fades run.
  void settle() {
    settleRequests();
    loop.advance(kFades);
  }
  // Signed in with the social service and known to the server.
  void signIn() {
    server.addPlayer({.server_id = kServerId, .fbid = test_hashed_social_id(kUserId), .token = kToken});
    world.social.signIn(kUserId, kToken);
    TDPlayer& player = TDPlayer::currentPlayer();
    player.setIsFacebookSignedIn(true);
    player.setServerID(kServerId);
  }
  void signOut() {
    world.social.signOut();
    TDPlayer::currentPlayer().setIsFacebookSignedIn(false);
  }

  // A server list entry.
  static Json listed(const Json& id, const std::string& title, const Json& extra = Json::object()) {
    Json track = {{"id", id},        {"title", title}, {"author", "Ann"}, {"city", "Oslo"},
                  {"country", "NO"}, {"length", 2500}, {"theme", 1},      {"rating", 3}};
    track.update(extra);
    return track;
  }
  // Caches a downloaded track whose published text holds the place and a one-road document.
  void cacheTrack(const std::string& id, const std::string& title, const std::string& theme = "theme2",
                  int lastAccess = 0) {
    const Json text = {
        {"metadata", {{"city", "Bergen"}, {"country", "NO"}, {"length", 1800}}},
        {"track_data", {{"theme", theme}, {"road", {{{"points", {{0, 0}, {400, 0}, {400, 400}}}}}}}}};
    Database::sharedDatabase().insertCachedTrackWithId(id, text.dump(), "Cid", title);
    if (lastAccess > 0) {
      SqliteFile(path_cache_dir() + "/cache.sqlite3")
          .exec("UPDATE track_cache SET last_access = " + std::to_string(lastAccess) + " WHERE id = '" + id +
                "'");
    }
  }

  // The requests of track lists the server received (the root controller at home sends others).
  std::vector<ReceivedRequest> trackRequests() const {
    std::vector<ReceivedRequest> lists;
    for (const ReceivedRequest& request : server.requests()) {
      if (request.path.rfind("tracks/", 0) == 0) lists.push_back(request);
    }
    return lists;
  }
  // The titles of the cards shown, in order.
  std::vector<std::string> shownTitles() const {
    std::vector<std::string> titles;
    if (const Json* shown = screen->filteredTracks()) {
      for (const Json& track : *shown) titles.push_back(track.value("title", ""));
    }
    return titles;
  }
  std::shared_ptr<TrackBrowserCell> cellAt(int item) {
    screen->colView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<TrackBrowserCell>(screen->colView()->cellForItemAtIndexPath({0, item}));
  }
  static std::string tracksText(const char* key) {
    return Bundle::mainBundle().localizedStringForKey(key, "", "Tracks");
  }
  static std::string editorText(const char* key) {
    return Bundle::mainBundle().localizedStringForKey(key, "", "EditorBrowser");
  }
  std::string emptyText() const {
    return screen->emptyLabel() && !screen->emptyLabel()->isHidden() ? screen->emptyLabel()->text() : "";
  }
  bool loaderSpins() const {
    return screen->loader() && screen->loader()->superview() && screen->loader()->alpha() > 0;
  }

  std::shared_ptr<TrackBrowserScreen> screen;
};

class TrackBrowserTabletTest : public TrackBrowserTest {
 protected:
  TrackBrowserTabletTest() : TrackBrowserTest("iPad6,3") {}
};
