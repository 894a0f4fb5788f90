#pragma once

#include <cstdint>

// Noise for the bundle's pictures. Every function takes pixel coordinates of a square picture of `size`
// pixels and tiles over it: the lattices have a whole number of cells across the picture and wrap.

// A hash of the lattice point (i, j) in 0..1.
float hash01(uint32_t seed, int i, int j);

// Smooth value noise in 0..1 with cells_x by cells_y lattice cells across the picture (stretched cells
// make streaks).
float value_noise(uint32_t seed, float x, float y, int size, int cells_x, int cells_y);

// Value noise of `octaves` layers from `cells` cells, each layer twice as fine and half as strong as the
// one before; 0..1.
float layered_noise(uint32_t seed, float x, float y, int size, int cells, int octaves);

// Cellular noise over one jittered point per cell of a cells x cells grid: the distances (in cells) to the
// nearest and the second nearest point, and a hash in 0..1 of the nearest point's cell, which colours a
// stone, a pebble or a slab alike all over.
struct CellSample {
  float nearest;
  float second;
  float id;
};
CellSample cell_noise(uint32_t seed, float x, float y, int size, int cells);
