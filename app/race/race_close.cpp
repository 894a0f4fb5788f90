/*
 * Turns the end of an editor test race into a request to the shell to show the editor again. The
 * overload taking options reads both values and defers to the other; true means asked, not opened.
 */
#include "app/race/race_close.h"

#include "app/player/player_json.h"
#include "app/shell/app_shell.h"
#include "platform/base/json.h"

bool race_close_to_editor(int onCloseAction, int trackDatabaseId) {
  if (onCloseAction != 1) return false;
  Json editorOptions = {
      {"on_close_action", 1}, {"start_type", 3}, {"test_race", true}, {"id", trackDatabaseId}};
  shell_answer(&AppShell::showEditorWithOptions, editorOptions);
  return true;
}

bool race_close_to_editor(const Json& raceOptions) {
  const Json* action = json_member(raceOptions, "on_close_action");
  return race_close_to_editor(action ? json_int32(action) : 2, json_int32(json_member(raceOptions, "id")));
}
