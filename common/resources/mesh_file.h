#pragma once

#include <cstdint>

#include "common/utils/byte_buffer.h"

struct Mesh;

// The ".mlz" model file: a u32 raw length and one LZ4 block; unpacked, little-endian and unpadded:
//   u32 kind; 4 f32 bounds_2d; 3 f32 bounding circle; 8 f32 footprint (centre, half extents, u, v);
//   kind 5 only: u32 n and n u32 pairs; 3 f32 (first vertical value, z_min, z_max);
//   i32 n and n u16 indices; i32 n and n 28-byte vertices; u32 n and n collision points (3 f32);
//   u32 n and n u16 collision indices;
//   u8 collision flag, when 1: the edge info (6 f32 thresholds: convex, planar, equal-vertex,
//     edge-distance, zero-area, maximum angle; then hash table, next links and keys, each i32 n and
//     n i32; i32 n and n values of i32 flags and 3 f32 angles) and the tree in the physics stream form;
//   u8 shadow flag, when 1: i32 K, i32 L, K edges (6 f32) and L triangles (3 f32 normal, 3 u16 edge
//     indices, 3 u16 flip flags).
// Bytes after the last section are ignored.

// Fills an empty mesh from the unpacked bytes of the named file. Mesh files are bundle data: a count
// that runs past the end, an index outside its array, edge info whose links cannot be followed
// (phys_edge_info_link_fault) or a tree the physics reader refuses stops the
// program with a message naming the file; nothing is ever read past `size`.
void mesh_file_parse(Mesh* mesh, const uint8_t* data, uint32_t size, const char* file_name);

// The unpacked bytes of the mesh: the exact inverse of mesh_file_parse. A mesh with only one of
// edge_info and bvh gets the other written empty (default thresholds, a tree of no nodes).
ByteBuffer mesh_file_encode(const Mesh& mesh);

// mesh_file_encode packed as a ".mlz" file.
ByteBuffer mesh_file_pack(const Mesh& mesh);
