// Packs the car catalogue's JSON source into the bundle's "fleet.data": a u32 little-endian raw
// length followed by one LZ4 block of the JSON text.
//   fleetpack source.json bundle_dir/fleet.data
// The source must be a JSON object with a "cars" object; anything else fails the build.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "common/utils/lz4_pack.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fleetpack source.json fleet.data\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  nlohmann::json fleet = nlohmann::json::parse(text, nullptr, false);
  if (!in || fleet.is_discarded() || !fleet.is_object() || !fleet.contains("cars") ||
      !fleet["cars"].is_object()) {
    std::fprintf(stderr, "fleetpack: %s is not a fleet (a JSON object with \"cars\")\n", argv[1]);
    return 1;
  }
  ByteBuffer packed =
      utils_lz4_pack(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(packed.data), packed.length);
  if (!out.flush()) {
    std::fprintf(stderr, "fleetpack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
