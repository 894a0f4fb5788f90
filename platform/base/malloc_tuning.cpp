#include "platform/base/malloc_tuning.h"

#include <malloc.h>

void malloc_keep_freed_blocks() {
  // glibc's largest mapping threshold; below it blocks come from the heap and are reused.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
}
