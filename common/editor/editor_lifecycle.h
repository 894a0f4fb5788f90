#pragma once

#include <memory>

#include "common/utils/json_fwd.h"

class EditorDelegate;

// Opening and closing the editor.

inline constexpr float kEditorOpeningDistance = 220.0f;

// Opens the editor on a track document: makes its theme current ("theme1" when it names none) with
// day and clear weather, renders the missing scenery thumbnails of the theme, sets the track area, loads the
// track, pushes the document as the first undo snapshot, hides the minimap and points the camera at the start
// gate. phone_scale is the phone-layout scale of the minimap margin (the root controller's), used on
// phone-class devices. False when the document names a theme that is not loaded or is refused; the editor
// then holds no track and editorPrepareCompleted is not sent.
bool editor_prepare(const std::weak_ptr<EditorDelegate>& delegate, const Json& document, float phone_scale);

// Closes the editor and frees everything built since editor_prepare.
void editor_destroy();

// The minimap overlay's view rectangle {x0, y0, x1, y1} for an area of area_w x area_h world units in
// a view of view_w x view_h points with the margin m: as wide as the view allows for an area wider
// than high, else as high, centred the other way.
void editor_minimap_rect(float area_w, float area_h, float view_w, float view_h, float m, float rect[4]);
