#pragma once

#include <cstdint>

#include "common/editor/hit_tests.h"
#include "common/geometry/vec2.h"

// Single and double taps, in view points (origin top left), edit the track by the editor's mode.
// With the minimap shown a tap only moves the camera (inside it) or hides it (outside); a double
// tap there still ends as an edit does. Every tap that reaches the track ends with
// editor_close_edit, so each is one undo step. Nothing happens while the editor holds no track.

void editor_single_tap(Vec2 tap);
void editor_double_tap(Vec2 tap);

// The end of every tap and pan: the power lines, the dirty-region rebuild and the undo commit.
void editor_close_edit();

// Whether the minimap is shown and so takes the touch at the view point: inside its rectangle
// (borders included) true; outside it the minimap is hidden (minimapDidHide), also true.
bool editor_minimap_takes_touch(Vec2 point);

// Whether a tap with these road measures is on the road in the mode: within half the width
// (exactly half included, except when making or removing straights), and in the road-surface mode
// up to kEditorVergeReach beyond.
inline constexpr float kEditorVergeReach = 4.6f;
bool editor_tap_on_road(const EditorRoadReach& reach, int32_t mode);
