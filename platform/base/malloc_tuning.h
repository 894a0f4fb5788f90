#pragma once

// Keeps freed blocks, large ones too, in the process for the next allocation instead of handing
// them back to the kernel: the UI's rasterised pictures, decoded images and the software
// rasteriser's buffers come and go by the megabyte, and every fresh page costs a zero-filling fault.
// The heap's first gigabyte is laid in large pages, for a fault per 2 MiB instead of per 4 KiB. Every
// thread allocates from that one heap, so what one thread frees another reuses.
// Called once, first thing in the process.
void malloc_keep_freed_blocks();
