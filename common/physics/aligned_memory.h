#pragma once

#include <cstddef>

// Every physics object and all array storage of the engine lives in a 16-byte aligned block: n bytes
// from the C heap with the heap pointer kept in the 8 bytes before the block. A request the heap
// cannot meet stops the program (no caller could go on without its block); the result is never null.
void* phys_aligned_alloc(std::size_t size);
// Frees a block of phys_aligned_alloc; null does nothing.
void phys_aligned_free(void* block);

// Base of the engine's heap objects (shapes, trees, meshes): `new` and `delete` go through the
// aligned blocks above, so a deleting destructor ends with phys_aligned_free.
struct PhysAlignedObject {
  static void* operator new(std::size_t size) { return phys_aligned_alloc(size); }
  static void operator delete(void* block) { phys_aligned_free(block); }
};
