#pragma once

#include <cstdint>
#include <string>

#include "common/utils/json_fwd.h"

// The snapshots of the track document the editor can go back to, oldest first, at most
// kEditorUndoLimit of them. Every edit ends with editor_commit_change.

// Pushes the document as it is, with no comparison: the opened track's first snapshot.
void editor_undo_push(const Json& document);

// Builds the editor's track document (which tidies the track and rebuilds the dirty regions) and
// pushes it, unless its text equals the newest snapshot's: then nothing is pushed and nothing sent.
// A pushed snapshot sends editorDidChangeTrack; the oldest ones beyond the limit are dropped. Refused
// (logged) while the editor holds no track, as after an undo to a snapshot that no longer loads.
void editor_commit_change();

// Drops the newest snapshot and loads the one below it, which sends editorDidChangeTrack; mode,
// camera and the automatic options stay, every selection is cleared. Nothing on an empty stack.
// The caller offers undo only while editor_undo_count is 2 or more.
void editor_undo();

// The number of snapshots held.
uint32_t editor_undo_count();

// The comparison text of the newest snapshot; empty when none is held.
const std::string& editor_undo_newest_text();

// Releases every snapshot.
void editor_undo_release();
