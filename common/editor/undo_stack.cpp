/*
 * Keeps the editor's history as whole track documents, each paired with the text used to compare
 * it. The newest snapshot stands for the last committed track, so undoing drops it and loads the
 * one beneath, which stays on the stack as the new newest.
 */
#include "common/editor/undo_stack.h"

#include "common/editor/editor_state.h"
#include "common/editor/snapshot_text.h"
#include "common/editor/track_document_writer.h"
#include "common/editor/track_load.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace {

void push(Json document, std::string text) {
  std::deque<EditorSnapshot>& snapshots = editor_state.undo_stack.snapshots;
  snapshots.push_back({std::make_shared<const Json>(std::move(document)), std::move(text)});
  while (snapshots.size() > kEditorUndoLimit) snapshots.pop_front();
}

}  // namespace

void editor_undo_push(const Json& document) { push(document, editor_snapshot_text(document)); }

void editor_commit_change() {
  if (!editor_holds_track()) {
    LOG("editor: no track to commit");
    return;
  }
  Json document = editor_build_track_document();
  std::string text = editor_snapshot_text(document);
  if (text == editor_undo_newest_text()) return;
  push(std::move(document), std::move(text));
  editor_notify(&EditorDelegate::editorDidChangeTrack);
}

void editor_undo() {
  std::deque<EditorSnapshot>& snapshots = editor_state.undo_stack.snapshots;
  if (snapshots.empty()) return;
  snapshots.pop_back();
  // With snapshots A and B, undo drops B and loads A. With A alone the stack ends up empty and the
  // track is left as it was.
  if (snapshots.empty()) return;
  // Held by the load, so a snapshot dropped meanwhile cannot go away under it.
  const std::shared_ptr<const Json> document = snapshots.back().document;
  if (!editor_load_track(*document)) LOG("editor: undo snapshot refused");
}

uint32_t editor_undo_count() { return static_cast<uint32_t>(editor_state.undo_stack.snapshots.size()); }

// The reference points into the newest snapshot, so it must not be kept past a pop or release;
// kNone is static so that the empty case can return a reference too.
const std::string& editor_undo_newest_text() {
  static const std::string kNone;
  const std::deque<EditorSnapshot>& snapshots = editor_state.undo_stack.snapshots;
  return snapshots.empty() ? kNone : snapshots.back().text;
}

void editor_undo_release() {
  editor_state.undo_stack.snapshots.clear();
  editor_state.undo_stack.snapshots.shrink_to_fit();
}
