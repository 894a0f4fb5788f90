/*
 * Saves RGBA pixels, given or read from OpenGL, as PNG files; saving a frame chains the reader and
 * the writer.
 */
#include "tests/support/test_pictures.h"

#include <filesystem>

#include "common/gfx/gfx_read_pixels.h"
#include "common/texture/image_file.h"

void test_save_picture(const std::string& name, const uint8_t* rgba, int width, int height) {
  std::error_code error;
  // The error goes into a variable that is not read, so a folder that cannot be made throws
  // nothing.
  std::filesystem::create_directories("test_pictures", error);
  image_write_png("test_pictures/" + name + ".png", rgba, width, height);
}

std::vector<uint8_t> test_read_frame(int width, int height) {
  return gfx_read_pixels_top_down(width, height);
}

void test_save_frame(const std::string& name, int width, int height) {
  const std::vector<uint8_t> rows = test_read_frame(width, height);
  test_save_picture(name, rows.data(), width, height);
}
