#pragma once

#include <cstdint>

#include "common/utils/json_fwd.h"

// The snapshots of the track document the editor can go back to, newest last.

// Pushes a copy of the document, dropping the oldest snapshots beyond kEditorUndoLimit.
void editor_undo_push(const Json& document);
// The number of snapshots held.
uint32_t editor_undo_count();
// Releases every snapshot and the stack's storage.
void editor_undo_release();
