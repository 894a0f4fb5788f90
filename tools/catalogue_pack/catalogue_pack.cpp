// Packs a readable catalogue source into the bundle file the game reads:
//   catalogue_pack fleet|career <source.json> <output.data>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/base/paths.h"
#include "tools/catalogue_pack/catalogue_source.h"

int main(int argc, char** argv) {
  // The argument count is tested before argv[1] is read. A wrong count and an unknown kind both
  // leave this empty, so they share the usage text and exit code 2; the later failures return 1.
  std::optional<CatalogueKind> kind = argc == 4 ? catalogue_kind_named(argv[1]) : std::nullopt;
  if (!kind) {
    std::fprintf(stderr, "usage: catalogue_pack fleet|career <source.json> <output.data>\n");
    return 2;
  }
  std::string text;
  if (!path_read_file(argv[2], &text)) {
    std::fprintf(stderr, "catalogue_pack: can't read %s\n", argv[2]);
    return 1;
  }
  std::string error;
  std::optional<ByteBuffer> packed = catalogue_pack_source(*kind, text, error);
  if (!packed) {
    std::fprintf(stderr, "catalogue_pack: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  // The output is written only once the source has parsed and passed its checks, so a faulty
  // source leaves an existing bundle as it was.
  if (!path_write_file_atomic(argv[3], std::string_view(reinterpret_cast<const char*>(packed->data),
                                                        static_cast<size_t>(packed->length)))) {
    std::fprintf(stderr, "catalogue_pack: can't write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
