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

// The track browser in the root controller's window at home (see BrowserScreenTest).
class TrackBrowserTest : public BrowserScreenTest<TrackBrowserScreen> {
 protected:
  explicit TrackBrowserTest(const char* model = "iPhone8,1") : BrowserScreenTest(model) {}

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
  static std::string tracksText(const char* key) {
    return Bundle::mainBundle().localizedStringForKey(key, "", "Tracks");
  }
  bool loaderSpins() const {
    return screen->loader() && screen->loader()->superview() && screen->loader()->alpha() > 0;
  }
};

class TrackBrowserTabletTest : public TrackBrowserTest {
 protected:
  TrackBrowserTabletTest() : TrackBrowserTest("iPad6,3") {}
};
