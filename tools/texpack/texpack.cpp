// Packs an image (PNG or JPEG) into the texture container that packed textures (".plz" and every
// other name that is not ".png" or ".jpg") are read from:
//   texpack [--format rgba8888|rgb888|rgb565|rgba4444|rgba5551|la88|l8|a8] [--mipmaps] in.png out.plz

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/texture/image_file.h"
#include "common/texture/texture_container.h"
#include "common/utils/files.h"

int main(int argc, char** argv) {
  TextureFormat format = TEXTURE_RGBA8888;
  bool mipmaps = false;
  const char* paths[2] = {nullptr, nullptr};
  int path_count = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--format" && i + 1 < argc) {
      if (!texture_format_from_name(argv[++i], &format)) path_count = -1;
    } else if (arg == "--mipmaps") {
      mipmaps = true;
    } else if (path_count >= 0 && path_count < 2 && !arg.starts_with("--")) {
      paths[path_count++] = argv[i];
    } else {
      path_count = -1;
    }
  }
  if (path_count != 2) {
    std::fprintf(stderr,
                 "usage: texpack [--format rgba8888|rgb888|rgb565|rgba4444|rgba5551|la88|l8|a8] [--mipmaps] "
                 "input.png output.plz\n");
    return 2;
  }
  std::optional<Image> image = image_decode(utils_read_file(paths[0]), paths[0]);
  if (!image) return 1;
  if (image->width > kTextureContainerMaxSize || image->height > kTextureContainerMaxSize) {
    std::fprintf(stderr, "texpack: %s is larger than %d pixels\n", paths[0], kTextureContainerMaxSize);
    return 1;
  }
  if (!texture_container_write_packed(paths[1], image->pixels.data, image->width, image->height, format,
                                      mipmaps)) {
    std::fprintf(stderr, "texpack: cannot write %s\n", paths[1]);
    return 1;
  }
  return 0;
}
