#pragma once

// Keeps freed blocks, large ones too, in the process for the next allocation instead of handing
// them back to the kernel: the UI's rasterised pictures, decoded images and the software
// rasteriser's buffers come and go by the megabyte, and every fresh page costs a zero-filling fault.
// Called once, first thing in the process.
void malloc_keep_freed_blocks();

// Hands the free pages inside the heap back to the kernel once: after a large one-off build (the
// race's track load) whose work blocks nothing later reuses, so they do not stay resident all race.
void malloc_return_freed_blocks();
