/*
 * Supplies the browser's menu entries, each a caption paired with its ListType number, and passes
 * the chosen number to the screen, which loads that list.
 */
#include "app/online/track_browser_menu.h"

#include "app/online/track_browser_screen.h"
#include "platform/foundation/bundle.h"

namespace {

std::vector<std::pair<std::string, int>> track_lists() {
  const Bundle& bundle = Bundle::mainBundle();
  auto entry = [&bundle](const char* key, ListType type) {
    return std::pair{bundle.localizedStringForKey(key, "", "Tracks"), static_cast<int>(type)};
  };
  return {entry("TopButtonFeatured", kListFeatured),    entry("TopButtonNewest", kListNewest),
          entry("TopButtonPopular", kListPopular),      entry("TopButtonRanked", kListTopRated),
          entry("TopButtonFavourite", kListFavourites), entry("TopButtonFriends", kListFriends),
          entry("TopButtonHistory", kListHistory),      {"Your tracks", kListPublished}};
}

}  // namespace

TrackBrowserMenu::TrackBrowserMenu(const Rect& frame) : SlideListMenu(frame, track_lists()) {}

// The screen owns this menu, so the menu holds the screen weakly to avoid a cycle. Once the screen
// is gone a choice does nothing.
void TrackBrowserMenu::choose(int listType) {
  if (std::shared_ptr<TrackBrowserScreen> screen = browser_.lock()) screen->setListType(listType);
}
