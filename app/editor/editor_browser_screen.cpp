#include "app/editor/editor_browser_screen.h"

#include <string>

EditorBrowserScreen::EditorBrowserScreen(const Rect& frame) : StandInScreen(frame, "EditorBrowserScreen") {
  setListType(1);
}

void EditorBrowserScreen::setListType(int listType) {
  listType_ = listType;
  setDetail("list " + std::to_string(listType));
}
