#pragma once

#include "common/utils/json_fwd.h"

// Rebuilds the editor's track from a track document (the first load and every undo): roads, placed
// objects in their tree, the area border, the gates and checkpoints, forest, ground paint and sun.
// The current theme and track area must be set. The document is read in full first; a document
// refused anywhere (no road, a road the track model refuses, a scenery blob that runs past its end,
// an object name the theme lacks) leaves the editor with no track at all and answers false. Ends
// with editorDidChangeTrack.
bool editor_load_track(const Json& document);

// Frees the track's roads, objects, gates and checkpoints and clears the selections; containers keep
// their storage.
void editor_clear_track();
