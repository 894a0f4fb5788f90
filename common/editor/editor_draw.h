#pragma once

// One frame of the track editor, drawn from scratch into the current view: the area's ground and
// painted ground, the roads segment by segment, the shadows, the aids of the current mode, the
// objects (those in the way of the selection translucent), the trees, the border posts, the wires
// and the minimap overlay. It refills visible_segments, the road hit tests' candidates. GL thread
// only, between editor_prepare and editor_destroy.
void editor_draw();

// Makes the matrices the renderer's camera: the projection is stored, the view set, and the
// view-projection uploaded to every program the editor draws with.
void editor_set_camera(const float projection[16], const float view[16]);
