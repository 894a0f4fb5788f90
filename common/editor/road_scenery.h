#pragma once

#include <cstdint>

// Scenery that follows the race road when its shape changes: objects attached to the road move with
// it, the gates and checkpoints are placed again, and whatever no longer fits waits in the pending
// sets until the edit ends.

// After the race road's segments first..last changed shape: every object, gate and checkpoint
// attached in that range, beyond the road's last point or not attached at all is placed again;
// objects and checkpoints that the gates now cover, and those that no longer fit, go pending, and
// pending ones that fit again come back (in the order they went pending). Deletes nothing.
void editor_replace_road_scenery(int32_t first, int32_t last);

// Frees every pending object and checkpoint, marking their footprints dirty; a selected one is
// deselected.
void editor_delete_pending_scenery();

// Ends an edit of the race road's shape: frees what is still pending and attaches every placed object
// again from where it now stands (editor_attach_all_to_race_road).
void editor_end_race_road_edit();
