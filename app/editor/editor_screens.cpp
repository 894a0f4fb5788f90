/*
 * Keeps the run's one tutorial in a function-local static, null until setSharedInstance fills it;
 * setting null empties it again.
 */
#include "app/editor/editor_screens.h"

namespace {

std::shared_ptr<EditorTutorial>& registered_tutorial() {
  static std::shared_ptr<EditorTutorial> tutorial;
  return tutorial;
}

}  // namespace

std::shared_ptr<EditorTutorial> EditorTutorial::sharedInstance() { return registered_tutorial(); }

void EditorTutorial::setSharedInstance(std::shared_ptr<EditorTutorial> tutorial) {
  registered_tutorial() = std::move(tutorial);
}
