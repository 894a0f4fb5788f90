/*
 * Checks the texture container format and the PNG and JPEG reading beside it. Containers are
 * encoded from RGBA pixels, then parsed back, compared byte by byte or damaged in one place to see
 * the reason given for refusing them. For images, a PNG goes through encoding and decoding
 * unchanged, and hand-built PNGs with false sizes or lengths have to be refused before the decoder
 * sees them. Because a refusal and a failed decoding both give no image, those tests also look for
 * the exact reason in the log.
 */
#include "common/texture/texture_container.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/texture/image_file.h"
#include "common/utils/codecs.h"
#include "common/utils/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<uint8_t> pixels(int32_t width, int32_t height, const uint8_t rgba[4]) {
  std::vector<uint8_t> out;
  for (int32_t i = 0; i < width * height; ++i) out.insert(out.end(), rgba, rgba + 4);
  return out;
}

// Encodes an image of one fixed colour whose four channels all differ, so that a mix-up of
// channels shows in the bytes.
std::vector<uint8_t> encode(int32_t width, int32_t height, TextureFormat format, bool mipmaps) {
  const uint8_t colour[4] = {0xFF, 0x80, 0x10, 0x40};
  std::vector<uint8_t> rgba = pixels(width, height, colour);
  ByteBuffer bytes = texture_container_encode(rgba.data(), width, height, format, mipmaps);
  return std::vector<uint8_t>(bytes.data, bytes.data + bytes.length);
}

bool parses(const std::vector<uint8_t>& bytes, TextureContainer* out, std::string* error) {
  return texture_container_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), out, error);
}

}  // namespace

TEST(TextureContainer, EncodedLevelsParseBack) {
  struct Case {
    int32_t width, height;
    TextureFormat format;
    bool mipmaps;
    int32_t levels;
    size_t size;  // header and padded rows of every level
  };
  // Every level starts after the 16-byte header or the level before it, with rows padded to 4
  // bytes. Each side halves, rounding down but not below 1, until the level is 1 x 1. For 5 x 1 in
  // A8 the levels are 5, 2 and 1 wide, and their rows take 8, 4 and 4 bytes.
  const Case cases[] = {
      {4, 2, TEXTURE_RGBA8888, false, 1, 16 + 32},   {4, 2, TEXTURE_RGBA8888, true, 3, 16 + 32 + 8 + 4},
      {3, 3, TEXTURE_RGB888, false, 1, 16 + 3 * 12},  // rows of 9 bytes padded to 12
      {5, 1, TEXTURE_A8, true, 3, 16 + 8 + 4 + 4},   {2, 2, TEXTURE_RGB565, true, 2, 16 + 8 + 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = encode(c.width, c.height, c.format, c.mipmaps);
    EXPECT_EQ(bytes.size(), c.size) << c.width << "x" << c.height;
    TextureContainer container;
    std::string error;
    ASSERT_TRUE(parses(bytes, &container, &error)) << error;
    EXPECT_EQ(container.width, c.width);
    EXPECT_EQ(container.height, c.height);
    EXPECT_EQ(container.format, c.format);
    EXPECT_EQ(container.level_count, c.levels);
  }
}

TEST(TextureContainer, PixelsAreConvertedToTheFormat) {
  struct Case {
    TextureFormat format;
    std::vector<uint8_t> pixel;
  };
  // From (0xFF, 0x80, 0x10, 0x40), little-endian.
  const Case cases[] = {
      {TEXTURE_RGBA8888, {0xFF, 0x80, 0x10, 0x40}},
      {TEXTURE_RGB565, {0x02, 0xFC}},  // 11111 100000 00010
      {TEXTURE_RGBA4444, {0x14, 0xF8}},
      {TEXTURE_RGBA5551, {0x04, 0xFC}},  // 11111 10000 00010 0
      {TEXTURE_LA88, {0x9A, 0x40}},      // (77 r + 150 g + 29 b) / 256
      {TEXTURE_A8, {0x40}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = encode(1, 1, c.format, false);
    // Compares only the pixel itself, since a narrow format is followed by padding up to 4 bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 16 + c.pixel.size()), c.pixel)
        << c.format;
  }
}

TEST(TextureContainer, MipmapsAverageTwoByTwo) {
  const uint8_t rgba[16] = {0, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255};
  ByteBuffer bytes = texture_container_encode(rgba, 2, 2, TEXTURE_RGBA8888, true);
  ASSERT_EQ(bytes.length, 16 + 16 + 4);
  // 32 skips the header and the 16 bytes of the 2 x 2 level.
  const uint8_t* smallest = bytes.data + 32;
  // Each channel is averaged by itself and rounded to nearest, without weighting by alpha: red is
  // 510 / 4 = 127.5, giving 128, green 255 / 4 = 63.75, giving 64, and alpha 765 / 4 = 191.25,
  // giving 191.
  EXPECT_EQ(smallest[0], 128);
  EXPECT_EQ(smallest[1], 64);
  EXPECT_EQ(smallest[2], 128);
  EXPECT_EQ(smallest[3], 191);
}

TEST(TextureContainer, MalformedContainersAreRefusedWithAReason) {
  // A full chain of 3 levels in 16 + 32 + 8 + 4 = 60 bytes; each case below damages its own copy.
  const std::vector<uint8_t> good = encode(4, 4, TEXTURE_RGBA4444, true);
  struct Case {
    const char* what;
    size_t at;  // byte changed (or the new size, for cuts)
    int value;  // -1: cut the bytes at `at`
    const char* reason;
  };
  // The changed bytes are all in the header: the magic starts at 0, the width at 4, the height
  // ends at 11, and the format and level count are at 12 and 13. Cutting a single byte off the end
  // is already enough to be refused.
  const Case cases[] = {
      {"short header", 10, -1, "not a texture container"},
      {"other magic", 0, 'P', "not a texture container"},
      {"zero width", 4, 0, "size 0 x 4 out of range"},
      {"huge height", 11, 0x7F, "out of range"},
      {"unknown format", 12, 9, "unknown pixel format 9"},
      {"partial chain", 13, 2, "2 levels: a texture has 1 or 3"},
      {"missing last level", good.size() - 1, -1, "pixel data needs"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.value < 0) {
      bytes.resize(c.at);
    } else {
      bytes[c.at] = static_cast<uint8_t>(c.value);
    }
    TextureContainer container;
    std::string error;
    EXPECT_FALSE(parses(bytes, &container, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(TextureContainer, PackedFileHoldsTheEncodedContainer) {
  const uint8_t colour[4] = {10, 20, 30, 40};
  std::vector<uint8_t> rgba = pixels(4, 2, colour);
  TempDir dir("texture_");
  std::string path = dir.path() + "/packed_texture.plz";
  ASSERT_TRUE(texture_container_write_packed(path, rgba.data(), 4, 2, TEXTURE_RGBA4444, true));
  std::optional<ByteBuffer> unpacked = utils_lz4_unpack(utils_read_file(path));
  ASSERT_TRUE(unpacked.has_value());
  ByteBuffer encoded = texture_container_encode(rgba.data(), 4, 2, TEXTURE_RGBA4444, true);
  ASSERT_EQ(unpacked->length, encoded.length);
  EXPECT_EQ(std::memcmp(unpacked->data, encoded.data, encoded.length), 0);
  // A folder that does not exist has to come back as false, not stop the program.
  EXPECT_FALSE(texture_container_write_packed(dir.path() + "/no such folder/t.plz", rgba.data(), 4, 2,
                                              TEXTURE_RGBA4444, true));
}

TEST(ImageFile, PngWrittenAndDecodedKeepsEveryPixel) {
  // The last pixel has colour under zero alpha. It survives only if neither direction
  // premultiplies or clears transparent pixels.
  const uint8_t rgba[2 * 2 * 4] = {1, 2, 3, 4, 50, 60, 70, 80, 255, 0, 0, 255, 9, 9, 9, 0};
  ByteBuffer png = image_encode_png(rgba, 2, 2);
  std::optional<Image> image = image_decode(png, "test");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(std::memcmp(image->pixels.data, rgba, sizeof rgba), 0);
  // Half of a valid file still has a good signature and header, so it is the missing data that has
  // to be noticed.
  ByteBuffer broken = byte_buffer_from_bytes(png.data, png.length / 2);
  EXPECT_FALSE(image_decode(broken, "broken").has_value());
}

namespace {

// PNG stores its numbers with the highest byte first: 0x01020304 becomes 01 02 03 04.
void put_u32_be(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length counts the body alone, while the checksum covers the type and the body. That is why
// the two are joined before crc32 runs over them.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put_u32_be(out, uint32_t(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_u32_be(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A PNG whose header claims the size; its pixel data is a few bytes of one row.
std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  put_u32_be(header, width);
  put_u32_be(header, height);
  // 8 bits a channel, colour type 6 (RGBA), and the standard compression and filtering without
  // interlacing.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  put_chunk(png, "IHDR", header);
  std::vector<uint8_t> row(16, 0);
  // compress takes the room available in packed_size and leaves the length really written there,
  // so the buffer is cut to that length afterwards.
  uLongf packed_size = compressBound(uLong(row.size()));
  std::vector<uint8_t> packed(packed_size);
  compress(packed.data(), &packed_size, row.data(), uLong(row.size()));
  packed.resize(packed_size);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace

// The decoder would allocate the whole claimed size before it finds the data missing.
TEST(ImageFile, RefusesImagesLargerThanATextureCanBeBeforeDecoding) {
  // The first side over the limit pins the boundary at 8192, and the second lies far beyond it.
  for (uint32_t side : {uint32_t(kImageMaxSide) + 1, 20000u}) {
    std::vector<uint8_t> png = png_claiming(side, 4);
    LogCapture log;
    EXPECT_FALSE(image_decode(byte_buffer_from_bytes(png.data(), int32_t(png.size())), "big.png"));
    EXPECT_TRUE(
        log.contains("image big.png: " + std::to_string(side) + " x 4 pixels is larger than 8192 a side"))
        << (log.lines().empty() ? "" : log.lines()[0]);
  }
}

// The decoder grows its buffer to a chunk's stated length before it reads the chunk.
TEST(ImageFile, RefusesAPngChunkThatRunsPastTheEndBeforeDecoding) {
  std::vector<uint8_t> png = png_claiming(1, 1);
  // The IDAT length comes after the 8-byte signature and the whole IHDR chunk, which is 12 bytes
  // of length, type and checksum around a body of 13: offset 33.
  const size_t idat_length_at = 8 + 12 + 13;
  // The second length equals the whole file. It still runs past the end, because 41 bytes come
  // before the chunk's data, so a check against the file size alone would miss it.
  for (uint32_t length : {0x5d00000du, uint32_t(png.size())}) {
    // Writes the length highest byte first, shifting by 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) png[idat_length_at + i] = uint8_t(length >> (24 - 8 * i));
    LogCapture log;
    EXPECT_FALSE(image_decode(byte_buffer_from_bytes(png.data(), int32_t(png.size())), "cut.png"));
    EXPECT_TRUE(log.contains("image cut.png: chunk \"IDAT\" of " + std::to_string(length) +
                             " bytes runs past the end"))
        << (log.lines().empty() ? "" : log.lines()[0]);
  }
}

// The decoder knows other formats too, some of which fill a large claimed size from a few bytes of
// run-length data; the game reads PNG and JPEG only.
TEST(ImageFile, RefusesWhatIsNeitherPngNorJpeg) {
  const std::vector<uint8_t> targa_header = {0x89, 0x00, 0x0a, 0x50, 0x4e, 0x00, 0x00, 0x47, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x1e, 0x00, 0x18, 0x08, 0x00, 0x00, 0x00, 0x00};
  LogCapture log;
  EXPECT_FALSE(
      image_decode(byte_buffer_from_bytes(targa_header.data(), int32_t(targa_header.size())), "t.tga"));
  // The logged reason shows that the format itself was refused, and not that a decoder tried the
  // bytes and failed.
  EXPECT_TRUE(log.contains("image t.tga: not a PNG or JPEG file"))
      << (log.lines().empty() ? "" : log.lines()[0]);
}
