#include "common/editor/undo_stack.h"

#include <nlohmann/json.hpp>

#include "common/editor/editor_state.h"

void editor_undo_push(const Json& document) {
  MicroVector<Json*>& snapshots = editor_state.undo_stack.snapshots;
  snapshots.append(new Json(document));
  while (snapshots.size > kEditorUndoLimit) {
    delete snapshots[0];
    snapshots.remove_at(0);
  }
}

uint32_t editor_undo_count() { return editor_state.undo_stack.snapshots.size; }

void editor_undo_release() {
  for (Json* snapshot : editor_state.undo_stack.snapshots) delete snapshot;
  editor_state.undo_stack.snapshots.destroy();
}
