#include "tests/support/test_pictures.h"

#include <cstring>
#include <filesystem>

#include "common/texture/image_file.h"
#include "platform/gl/gl_api.h"

void test_save_picture(const std::string& name, const uint8_t* rgba, int width, int height) {
  std::error_code error;
  std::filesystem::create_directories("test_pictures", error);
  image_write_png("test_pictures/" + name + ".png", rgba, width, height);
}

std::vector<uint8_t> test_read_frame(int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height));
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<uint8_t> rows(bottom_up.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&rows[static_cast<size_t>(height - 1 - y) * row], &bottom_up[static_cast<size_t>(y) * row],
                row);
  }
  return rows;
}

void test_save_frame(const std::string& name, int width, int height) {
  const std::vector<uint8_t> rows = test_read_frame(width, height);
  test_save_picture(name, rows.data(), width, height);
}
