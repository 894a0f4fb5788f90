/*
 * Holds the one editor state record, with small helpers that query it and notify its delegate.
 */
#include "common/editor/editor_state.h"

EditorState editor_state;

void editor_notify(void (EditorDelegate::*callback)()) {
  // The lock keeps the delegate alive during the call; an expired one is skipped.
  if (std::shared_ptr<EditorDelegate> delegate = editor_state.delegate.lock()) ((*delegate).*callback)();
}

Road* editor_race_road() { return editor_state.roads.empty() ? nullptr : editor_state.roads[0]; }

bool editor_holds_track() {
  return editor_race_road() && editor_state.start_gate && editor_state.finish_gate;
}
