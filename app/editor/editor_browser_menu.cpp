/*
 * Fills the own-track browser's list menu with three localized captions, each paired with its list
 * type, and passes the chosen type to the browser's setListType. The browser is held weakly, so a
 * choice made after it is gone does nothing.
 */
#include "app/editor/editor_browser_menu.h"

#include "app/editor/editor_browser_screen.h"
#include "platform/foundation/bundle.h"

namespace {

std::vector<std::pair<std::string, int>> own_track_lists() {
  const Bundle& bundle = Bundle::mainBundle();
  auto entry = [&bundle](const char* key, int type) {
    return std::pair{bundle.localizedStringForKey(key, "", "EditorBrowser"), type};
  };
  return {entry("MenuNew", kOwnTrackListNew), entry("MenuUnderConstruction", kOwnTrackListConstruction),
          entry("MenuPublished", kOwnTrackListPublished)};
}

}  // namespace

EditorBrowserMenu::EditorBrowserMenu(const Rect& frame) : SlideListMenu(frame, own_track_lists()) {}

void EditorBrowserMenu::choose(int listType) {
  if (std::shared_ptr<EditorBrowserScreen> screen = browser_.lock()) screen->setListType(listType);
}
