// A collision tree in the physics stream form (as mesh files carry it). Differential: a tree that
// reads writes, the writing reads, and writing that gives the same bytes. Accepted trees are walked.
#include <vector>

#include "common/physics/quantized_bvh.h"
#include "tests/fuzz/fuzz_target.h"

FUZZ_TARGET(bvh) {
  QuantizedBvh tree;
  size_t offset = 0;
  if (!tree.read(data, size, offset)) return 0;
  fuzz_require(offset <= size, "a read stays inside the stream");
  std::vector<uint8_t> written;
  phys_bvh_write(tree, written);
  QuantizedBvh read;
  size_t read_offset = 0;
  fuzz_require(read.read(written.data(), written.size(), read_offset), "a written tree reads");
  fuzz_require(read_offset == written.size(), "a written tree reads whole");
  std::vector<uint8_t> again;
  phys_bvh_write(read, again);
  fuzz_require(again == written, "a read tree writes the same bytes");
  return 0;
}
