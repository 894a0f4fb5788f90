#pragma once

#include <cstdint>
#include <vector>

// The RGBA pixels of the bound read framebuffer's lower-left width x height, with the top row first
// as image files hold them (GL reads the bottom row first).
std::vector<uint8_t> gfx_read_pixels_top_down(int width, int height);
