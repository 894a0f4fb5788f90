#pragma once

#include <cstdint>

// The road operations of the editor's menus. Each works on the selected segments of every road,
// rebuilds what changed and ends with one undo commit (selecting and deselecting excepted). A name
// longer than a segment field holds, or an unknown road type with automatic rough edges on, is
// broken theme data and stops the program.

// Select or deselect every segment of every road and send didChangeSegmentSelection; no commit.
void editor_select_all_segments();
void editor_deselect_all_segments();

inline constexpr int32_t kEditorMaxHillLevel = 10;

// Raise (at most level 10; a bridge becomes a hill) or lower (at least level 0) the hill of the
// selected segments. Every selected segment's hill footprint is rebuilt, changed or not.
void editor_hill_up();
void editor_hill_down();

// Make the selected segments bridges (flat) or ordinary road.
void editor_add_bridge();
void editor_remove_bridge();

// The selected segments' road surface; with automatic rough edges on, both edges take the
// surface's rough companion when it has one.
void editor_set_road_type(const char* name);

// The selected segments' left (first_side) or right border.
void editor_set_road_border(const char* name, bool first_side);

// Chooses the ground brush: the theme surface of the name, or the eraser for "" or an unknown name.
// In the road-surface mode the selected segments' edges that edge_side names take the name too.
void editor_select_surface(const char* name);

// Narrowest and widest road the engine gives a segment: the gate models span roads up to 16 wide.
inline constexpr int kEditorMinRoadWidth = 1;
inline constexpr int kEditorMaxRoadWidth = 16;

// Gives the selected segments the width. Widening the race road places its gates anew, which clear
// what they now stand on. A width outside kEditorMinRoadWidth..kEditorMaxRoadWidth is refused (logged).
void editor_set_road_width(int width);
