// Leaving the editor until saving and the test race are built: nothing is stored, the test race and
// the way back to the track do nothing, and quitting closes the editor.
#include "app/editor/editor_view_controller.h"
#include "app/shell/app_shell.h"
#include "platform/base/log.h"

bool EditorViewController::saveTrack(bool /*showMessage*/) {
  LOG("editor: saving is not available, the track is not stored");
  return false;
}

void EditorViewController::quitEditorFunction() { shell_answer(&AppShell::closeEditor); }

void EditorViewController::optionsMenuTestRace() { LOG("editor: the test race is not available"); }

void EditorViewController::didMoveFromVisibleArea() {}

void EditorViewController::didReturnToVisibleArea() {}
