#pragma once

// The mode setters the editor's menus call: each chooses what taps and drags do from now on, clears
// what the mode names and sends editorModeDidChange. The road-properties and segment-selection
// modes send didChangeSegmentSelection just before it; the start, finish and draw-road modes then
// point the camera at the start gate, the finish gate and the race road's last point. None of them
// changes which segments are selected.

void editor_set_mode_road_shape();  // no road or point selected afterwards
void editor_set_mode_road_properties();
void editor_set_mode_objects();       // no object selected afterwards
void editor_set_mode_road_surface();  // paints both edges until the menu says otherwise
void editor_set_mode_create_straight();
void editor_set_mode_remove_straight();
void editor_set_mode_start();
void editor_set_mode_checkpoints();  // no checkpoint selected afterwards
void editor_set_mode_finish();
void editor_set_mode_forest();
void editor_set_mode_draw_road();
void editor_set_mode_segment_select();
void editor_set_mode_minimap_segments();
void editor_set_mode_ground_surface();
void editor_set_mode_tutorial();
void editor_set_mode_sun();  // nothing selected, and taps and drags edit nothing: the panel turns the sun
