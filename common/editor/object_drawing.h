#pragma once

#include "common/geometry/vec2.h"
#include "common/microstl/micro_vector.h"

struct EditorSceneryObject;

// Drawing placed objects in the editor: opaque through their uploaded buffers, or translucent from
// their vertex data in memory; the posts under a gate standing on a bridge; the objects in view; the
// minimap icons' size. GL thread only.

// The objects to draw this frame: those of the object tree in the visible rectangle, then the start
// gate, the finish gate and every checkpoint, each when its box meets the rectangle. On the scratch
// allocator.
MicroVector<EditorSceneryObject*> editor_visible_objects();

void editor_draw_object(const EditorSceneryObject* object);
void editor_draw_object_translucent(const EditorSceneryObject* object, float translucency);

// The two posts under the ends of a gate of the race road that stands on one of its bridge segments:
// opaque with translucency 1 and more, else translucent.
void editor_draw_gate_posts(const EditorSceneryObject* gate, float translucency);

// The pixel size of the image of the texture description.
Vec2 editor_minimap_image_size(const char* desc);
