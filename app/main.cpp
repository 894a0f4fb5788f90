#include <malloc.h>

#include "platform/base/log.h"

int main(int, char**) {
  // glibc would otherwise hand the software rasteriser's buffers back to the kernel every frame.
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  LOG("Dustrek starting");
  return 0;
}
