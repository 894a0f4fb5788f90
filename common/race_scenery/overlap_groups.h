#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/rect.h"

// Gathers draws made in a set order into groups of one key (a texture), so that a group can be one
// call, where only draws whose screen rectangles overlap must keep their order: each draw joins the
// first group of its key that comes no earlier than the last group holding an earlier draw it
// overlaps, else a new group at the end. Drawing the groups in turn, each in the order its draws
// joined it, covers every pixel in the order the draws one by one would.

// The group of each of the n draws (rects in any plane; touching counts as overlapping) in out, and
// the key of each group in keys_out. Returns the number of groups.
uint32_t overlap_groups_assign(const AxisBox* rects, const uint32_t* keys, uint32_t n, uint32_t* out,
                               std::vector<uint32_t>* keys_out);
