#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/editor/editor_browser_screen.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "platform/base/paths.h"
#include "platform/foundation/bundle.h"
#include "tests/app/editor/browser_themes.h"
#include "tests/app/shell/root_server_fixture.h"
#include "tests/support/online_player.h"
#include "tests/support/scoped_device.h"
#include "tests/support/sqlite_file.h"
#include "ui/label.h"

// The device, set before the root controller takes the screen's metrics.
struct BrowserDevice {
  explicit BrowserDevice(const char* model) : device(model) {}
  ScopedDevice device;
};

// A browser screen of its own in the root controller's window at home, on the hand-driven clock, its
// shell calls going to the world's shell fake (whose alerts go into the root view), its game-server
// requests to the test server, the local store in the world's temporary folder. The home screen's
// own requests are answered and forgotten before the test begins.
template <typename Screen>
class BrowserScreenTest : private BrowserDevice, public RootServerTest {
 public:
  // The caption's fade out and in, and the list's slide or fades.
  static constexpr double kFades = 0.61;
  static constexpr const char* kServerId = "4242";
  static constexpr const char* kUserId = "1001";
  static constexpr const char* kToken = "tok-SECRET-1";

 protected:
  explicit BrowserScreenTest(const char* model) : BrowserDevice(model) {}

  void SetUp() override {
    reachHome();
    AppShell::setSharedInstance(world.shell);
    world.shell->root = controller->view();
    world.shell->networkReachable = true;
    world.settings->setString(kTestSocialIdFormat, kSocialIdFormatKey);
    settleRequests();
    server.clearRequests();
  }
  void TearDown() override {
    if (screen) screen->removeFromSuperview();
    screen.reset();
  }

  Screen& makeScreen() {
    if (screen) screen->removeFromSuperview();
    screen = std::make_shared<Screen>(controller->screen_view()->bounds(), world.center);
    controller->screen_view()->addSubview(screen);
    return *screen;
  }
  FakeAppShell& shell() { return *world.shell; }
  // Requests answered, then the fades run.
  void settle() {
    settleRequests();
    loop.advance(kFades);
  }
  // Signs the player in with the social service, known to the server; `serverId` empty leaves the
  // player without a server id.
  void signIn(const std::string& serverId = kServerId) {
    server.addPlayer({.server_id = serverId, .fbid = test_hashed_social_id(kUserId), .token = kToken});
    world.social.signIn(kUserId, kToken);
    TDPlayer& player = TDPlayer::currentPlayer();
    player.setIsFacebookSignedIn(true);
    if (!serverId.empty()) player.setServerID(serverId);
  }
  // The cell of an item once the list laid out.
  template <typename Cell>
  std::shared_ptr<Cell> cellAt(int item) {
    screen->colView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<Cell>(screen->colView()->cellForItemAtIndexPath({0, item}));
  }
  static std::string browserText(const char* key) {
    return Bundle::mainBundle().localizedStringForKey(key, "", "EditorBrowser");
  }
  std::string emptyText() const {
    return screen->emptyLabel() && !screen->emptyLabel()->isHidden() ? screen->emptyLabel()->text() : "";
  }

  std::shared_ptr<Screen> screen;
};

// The own-track browser with three themes and area sizes loaded.
class EditorBrowserTest : public BrowserScreenTest<EditorBrowserScreen> {
 protected:
  explicit EditorBrowserTest(const char* model = "iPhone8,1") : BrowserScreenTest(model) {}

  // Adds an own track whose document has the theme (any JSON value) and one road, last changed at
  // `dateUpdated`; answers its id.
  int addOwnTrack(const std::string& title, const Json& theme, int dateUpdated) {
    const Json document = {
        {"theme", theme}, {"area", {2, 2}}, {"road", {{{"points", {{0, 0}, {400, 0}, {400, 400}}}}}}};
    const int id = static_cast<int>(
        Database::sharedDatabase().insertConstructionTrack({{"title", title}, {"data", document.dump()}}));
    SqliteFile(path_data_dir() + "/db.sqlite3")
        .exec("UPDATE construction SET date_updated = " + std::to_string(dateUpdated) +
              " WHERE id = " + std::to_string(id));
    return id;
  }

 private:
  BrowserThemes themes_;
};

class EditorBrowserTabletTest : public EditorBrowserTest {
 protected:
  EditorBrowserTabletTest() : EditorBrowserTest("iPad6,3") {}
};
