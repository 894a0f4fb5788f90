#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pictures that GL tests draw, kept for a person to look at: "test_pictures/<name>.png" in the test's
// working folder (the build's tests folder under CTest). They are the tests' output, not temporaries.

// Writes the RGBA rows (top row first) as a PNG; a failure to write fails nothing.
void test_save_picture(const std::string& name, const uint8_t* rgba, int width, int height);

// The bound read framebuffer's pixels, top row first.
std::vector<uint8_t> test_read_frame(int width, int height);

// Reads the bound read framebuffer and saves it.
void test_save_frame(const std::string& name, int width, int height);
