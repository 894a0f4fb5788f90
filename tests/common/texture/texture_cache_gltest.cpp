/*
 * Checks how a texture description, a file name followed by flags after "|", becomes a GL texture:
 * its filtering, wrapping, upload format, pixels and place in the global texture_cache. The
 * fixture writes small PNG, JPEG and packed container files into a temporary bundle, and the tests
 * load them through texture_get on a real GL context, then read the result back from the driver or
 * from recorded calls. The second argument of texture_get chooses caching and the third the cache
 * folder instead of the bundle. The cache and the GL state are shared between tests, so each one
 * has to leave them as it found them.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/gfx/gfx_state.h"
#include "common/texture/image_file.h"
#include "common/texture/texture_cache.h"
#include "common/texture/texture_container.h"
#include "common/utils/lz4_pack.h"
#include "platform/base/paths.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_recorder.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/temp_cache_folder.h"

namespace {

// Straight-alpha RGBA of the test images: one colour with half alpha.
const uint8_t kColour[4] = {0x37, 0x9B, 0xFF, 0x80};

// Matches the write callback of stb_image_write, which may deliver one file in several pieces, so
// the data is appended to the ByteBuffer behind the context pointer.
void append_to(void* context, void* data, int size) {
  byte_buffer_append(*static_cast<ByteBuffer*>(context), data, size);
}

// Each test starts and ends with an empty texture cache, its textures deleted.
class TextureCache : public testing::Test {
 protected:
  void SetUp() override {
    test_gfx_prepare();  // builds the programs from the real bundle the first time
    empty_cache();
    // Made only after test_gfx_prepare(), which needs the real bundle for its programs.
    bundle_.emplace();
    std::vector<uint8_t> rgba(16);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = kColour[i % 4];
    bundle_->write("t.png", image_encode_png(rgba.data(), 2, 2));
    write_container("plain.plz", rgba.data(), 2, 2, TEXTURE_RGBA8888, false);
    write_container("mip.plz", rgba.data(), 2, 2, TEXTURE_RGBA4444, true);
    write_container("opaque.plz", rgba.data(), 2, 2, TEXTURE_RGB565, false);
    // A JPEG of odd width: a red row over a blue one.
    const uint8_t rows[3 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    ByteBuffer jpeg = byte_buffer_make(0);
    // Quality 100 keeps the red and blue rows close to pure, as the loose limits on the JPEG
    // texels expect. Three RGB565 texels take 6 bytes, not a multiple of GL's default row
    // alignment of 4, so a wrong alignment would spoil the second row.
    stbi_write_jpg_to_func(append_to, &jpeg, 3, 2, 3, rows, 100);
    bundle_->write("t.jpg", jpeg);
  }
  void TearDown() override {
    gl_recorder_stop();
    empty_cache();
  }

  static void empty_cache() {
    // The textures go first, because destroying the table loses the names needed to delete them.
    for (auto& slot : texture_cache) gfx_delete_texture(slot.value.texture);
    texture_cache.destroy();
  }

  // Builds a .plz file the way the loader undoes it: the container is encoded first and then
  // packed as a whole with LZ4.
  void write_container(const char* name, const uint8_t* rgba, int w, int h, TextureFormat format,
                       bool mipmaps) {
    ByteBuffer container = texture_container_encode(rgba, w, h, format, mipmaps);
    bundle_->write(name, utils_lz4_pack(container.data, container.length));
  }

  static GLint parameter(GLuint texture, GLenum name) {
    // Bound through the gfx wrapper rather than by a direct GL call, so gfx_state.bound_textures
    // keeps agreeing with the driver.
    gfx_bind_texture(texture);
    GLint value = 0;
    gl.GetTexParameteriv(GL_TEXTURE_2D, name, &value);
    gfx_bind_texture(0);
    return value;
  }

  // One texel of the texture, read through a framebuffer of its own.
  static Rgba texel(GLuint texture, int x, int y) {
    GLuint framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    Rgba pixel = test_read_pixel(x, y);
    gl.DeleteFramebuffers(1, &framebuffer);
    // Deleting the bound framebuffer leaves framebuffer 0 bound, which need not be the test
    // context's drawable, so that is bound again for whatever draws next.
    gl_drawable_bind(*gl_context_drawable(test_gl_context()));
    return pixel;
  }

  // Optional so that SetUp can choose the moment at which it replaces the real bundle.
  std::optional<TempBundle> bundle_;
  TempCacheFolder cache_;
};

}  // namespace

TEST_F(TextureCache, FlagsGiveTheirFilteringAndWrapping) {
  struct Case {
    const char* desc;
    GLint min_filter, mag_filter, wrap_s, wrap_t;
  };
  const GLint N = GL_NEAREST, L = GL_LINEAR, C = GL_CLAMP_TO_EDGE, R = GL_REPEAT;
  // Nearest and clamped are the defaults; L asks for linear and T for trilinear. Without mipmaps T
  // comes down to plain linear, as there is no second level to blend with. The magnifying filter
  // has no mipmap variants, so it is nearest or linear in every row.
  const Case cases[] = {
      // Without mipmaps.
      {"t.png", N, N, C, C},
      {"t.png|L", L, L, C, C},
      {"t.png|T", L, L, C, C},
      {"t.png|RUV", N, N, R, R},
      {"t.png|RU|L", L, L, R, C},
      {"t.png|RV", N, N, C, R},
      {"t.jpg|RUV|L", L, L, R, R},
      {"plain.plz|L", L, L, C, C},
      // With mipmaps.
      {"mip.plz", GL_NEAREST_MIPMAP_NEAREST, N, C, C},
      {"mip.plz|L", GL_LINEAR_MIPMAP_NEAREST, L, C, C},
      {"mip.plz|T|RU", GL_LINEAR_MIPMAP_LINEAR, L, R, C},
      {"mip.plz|L|LT?", GL_LINEAR_MIPMAP_LINEAR, L, C, C},  // "LT?" after "L" is trilinear
  };
  for (const Case& c : cases) {
    const TextureInfo* info = texture_get(c.desc, true, false);
    ASSERT_NE(info->texture, 0u) << c.desc;
    EXPECT_EQ(parameter(info->texture, GL_TEXTURE_MIN_FILTER), c.min_filter) << c.desc;
    EXPECT_EQ(parameter(info->texture, GL_TEXTURE_MAG_FILTER), c.mag_filter) << c.desc;
    EXPECT_EQ(parameter(info->texture, GL_TEXTURE_WRAP_S), c.wrap_s) << c.desc;
    EXPECT_EQ(parameter(info->texture, GL_TEXTURE_WRAP_T), c.wrap_t) << c.desc;
  }
  EXPECT_EQ(gfx_state.bound_textures[0], 0u) << "unit 0 is left unbound";
}

TEST_F(TextureCache, EachPathUploadsItsFormat) {
  struct Case {
    const char* desc;
    GLenum internal_format, format, type;
    uint8_t has_alpha;
  };
  // A PNG is reduced to 4 bits a channel unless FQ asks for full quality, and a JPEG, having no
  // alpha, becomes RGB565. A container is uploaded in the format it was encoded in.
  const Case cases[] = {
      {"t.png", GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 1},
      {"t.png|FQ", GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1},
      {"t.jpg", GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},
      {"plain.plz", GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1},
      {"opaque.plz", GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0},
  };
  for (const Case& c : cases) {
    // Recording spans just the load, so the uploads counted below belong to this description.
    gl_recorder_start();
    const TextureInfo* info = texture_get(c.desc, true, false);
    gl_recorder_stop();
    std::vector<GlRecordedCall> uploads;
    for (const GlRecordedCall& call : gl_recorder_calls()) {
      if (call.call == GlCall::TexImage2D) uploads.push_back(call);
    }
    // None of these files has mipmaps, so one level means exactly one upload.
    ASSERT_EQ(uploads.size(), 1u) << c.desc;
    // The arguments are numbered as in glTexImage2D: 2 is the internal format, 6 the format and 7
    // the type of the pixels.
    EXPECT_EQ(uploads[0].args[2], c.internal_format) << c.desc;
    EXPECT_EQ(uploads[0].args[6], c.format) << c.desc;
    EXPECT_EQ(uploads[0].args[7], c.type) << c.desc;
    EXPECT_EQ(info->has_alpha, c.has_alpha) << c.desc;
    // Picks out "t.jpg", the one image here that is 3 wide.
    EXPECT_EQ(info->width, c.desc[0] == 't' && c.desc[2] == 'j' ? 3 : 2) << c.desc;
    EXPECT_EQ(info->height, 2) << c.desc;
  }
}

TEST_F(TextureCache, PngIsPremultipliedAndKeepsEightBitsOnlyWithFullQuality) {
  // 0x37 x 0x80 / 255 = 28 (0x1C) premultiplied; four bits keep 0x1 of it, read back as 0x11.
  Rgba full = texel(texture_get("t.png|FQ", true, false)->texture, 1, 1);
  // Premultiplying rounds to the nearest value: 0x9B x 0x80 / 255 = 77.8 gives 78, which is 0x4E.
  EXPECT_EQ(full.r, 0x1C);
  EXPECT_EQ(full.g, 0x4E);
  EXPECT_EQ(full.b, 0x80);
  EXPECT_EQ(full.a, 0x80);
  Rgba reduced = texel(texture_get("t.png", true, false)->texture, 1, 1);
  // The low four bits are cut off, not rounded: 0x4E keeps 0x4 and reads back as 0x44, where the
  // nearest of the sixteen steps would be 0x55.
  EXPECT_EQ(reduced.r, 0x11);
  EXPECT_EQ(reduced.g, 0x44);
  EXPECT_EQ(reduced.b, 0x88);
  EXPECT_EQ(reduced.a, 0x88);
  GLuint jpeg = texture_get("t.jpg", true, false)->texture;
  Rgba top = texel(jpeg, 2, 0);
  Rgba bottom = texel(jpeg, 2, 1);
  EXPECT_GT(top.r, 200) << "the last texel of each row of the odd-width image";
  EXPECT_LT(top.b, 60);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 60);
}

TEST_F(TextureCache, CachedDescsLoadOnceAndUncachedLoadsAlways) {
  const TextureInfo* first = texture_get("t.png", true, false);
  GLuint name = first->texture;
  // With the file gone, only the cache can answer the next call.
  std::remove((bundle_->dir() + "/t.png").c_str());
  EXPECT_EQ(texture_get("t.png", true, false)->texture, name) << "found without the file";
  GLuint linear = texture_get("plain.plz|L", true, false)->texture;
  GLuint nearest = texture_get("plain.plz", true, false)->texture;
  EXPECT_NE(linear, nearest) << "a description with another flag is another texture";

  const TextureInfo* loose = texture_get("plain.plz", false, false);
  // The name is copied out because the next uncached load overwrites the record that loose points
  // to.
  GLuint own = loose->texture;
  EXPECT_NE(own, nearest) << "without the cache the file is loaded again";
  const TextureInfo* again = texture_get("mip.plz", false, false);
  EXPECT_EQ(again, loose) << "one last-load record, overwritten";
  EXPECT_NE(again->texture, own);
  // Textures loaded without the cache belong to the caller; TearDown deletes only those that the
  // cache lists.
  gfx_delete_texture(own);
  gfx_delete_texture(again->texture);
}

TEST_F(TextureCache, GrowsAtHalfLoad) {
  const char* descs[] = {"plain.plz",    "plain.plz|L",   "plain.plz|T",  "plain.plz|RU",
                         "plain.plz|RV", "plain.plz|RUV", "plain.plz|FQ", "plain.plz|L|RU"};
  // The table doubles as soon as the new entry fills half of it: the 4th entry takes 8 slots to
  // 16, and the 8th takes 16 to 32. All descriptions name one file, since the flags alone make
  // them separate entries.
  const uint32_t capacities[] = {8, 8, 8, 16, 16, 16, 16, 32};
  for (int i = 0; i < 8; ++i) {
    texture_get(descs[i], true, false);
    EXPECT_EQ(texture_cache.capacity(), capacities[i]) << descs[i];
    EXPECT_EQ(texture_cache.count, static_cast<uint32_t>(i + 1));
  }
}

TEST_F(TextureCache, DamagedImageOfTheCacheFolderIsMadeAgain) {
  // The PNG signature is right and the rest is not, so the file is recognised but cannot be
  // decoded.
  cache_.write("label.png", "\x89PNG\r\n\x1a\n then nothing of use");
  {
    LogCapture log;
    const TextureInfo* damaged = texture_get("label.png|L", true, true);
    EXPECT_EQ(damaged->texture, 0u);
    EXPECT_EQ(damaged->width, 0);
    EXPECT_TRUE(log.contains("has to be made again"));
  }
  EXPECT_FALSE(path_exists(cache_.path("label.png"))) << "removed, so its maker sees it missing";
  EXPECT_EQ(texture_cache.find("label.png|L"), nullptr) << "an empty result is not cached";
  // This call takes another path than the first: the damaged file has been removed, so now there
  // is no file to open.
  EXPECT_EQ(texture_get("label.png|L", true, true)->texture, 0u) << "a missing one is no crash either";

  const uint8_t rgba[4 * 2 * 4] = {};
  ASSERT_TRUE(image_write_png(cache_.path("label.png"), rgba, 4, 2));
  // The same description succeeds now only because the failed loads left no entry in the cache.
  const TextureInfo* made = texture_get("label.png|L", true, true);
  EXPECT_NE(made->texture, 0u);
  EXPECT_EQ(made->width, 4);
  EXPECT_EQ(parameter(made->texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

TEST_F(TextureCache, AContextThatDrawsNothingReadsOnlyTheImagesSizesAndGivesTheDriverBack) {
  // Its pixels broken, its header whole: only a decoder would stumble on it.
  const std::vector<uint8_t> rgba(6 * 4 * 4, 0x80);
  ByteBuffer png = image_encode_png(rgba.data(), 6, 4);
  const std::string_view bytes(reinterpret_cast<const char*>(png.data), png.length);
  // Skips the four letters of the chunk type to reach the first byte of compressed data. The
  // chunk's length and type stay intact.
  const size_t pixels = bytes.find("IDAT") + 4;
  for (size_t i = pixels; i < pixels + 8; ++i) png.data[i] = 0xFF;
  bundle_->write("broken.png", png);
  // A packed container cut short: its header whole, its pixels missing.
  const ByteBuffer container = texture_container_encode(rgba.data(), 6, 4, TEXTURE_RGB565, true);
  // 20 bytes are the 16 of the header and 4 of the 48 that the first level needs (4 rows of 6
  // two-byte texels). The packing itself is whole, so unpacking succeeds.
  bundle_->write("cut.plz", utils_lz4_pack(container.data, 20));

  GlContext* drawing = gfx_state.context;
  GlContext* undrawn = gl_context_create_undrawn(64, 32);
  gfx_state.context = undrawn;
  const struct {
    const char* desc;
    int32_t width, height;
    uint8_t has_alpha;
  } cases[] = {{"broken.png", 6, 4, 1}, {"t.jpg", 3, 2, 0}, {"cut.plz", 6, 4, 0}};
  for (const auto& c : cases) {
    // Not cached: the idle driver's names mean nothing to the real one.
    const TextureInfo info = *texture_get(c.desc, false, false);
    // Even a driver that draws nothing has to give a name other than 0, since 0 stands for a
    // failed load.
    EXPECT_NE(info.texture, 0u) << c.desc;
    EXPECT_EQ(info.width, c.width) << c.desc;
    EXPECT_EQ(info.height, c.height) << c.desc;
    EXPECT_EQ(info.has_alpha, c.has_alpha) << c.desc;
  }
  // The real context has to be current again before the other is destroyed and before the last
  // load.
  gfx_state.context = drawing;
  gl_context_destroy(undrawn);

  // A wrong driver left in place would show here, where a real upload is drawn from and read back.
  const Rgba drawn = texel(texture_get("t.png|FQ", true, false)->texture, 1, 1);
  EXPECT_EQ(drawn.r, 0x1C);
  EXPECT_EQ(drawn.a, 0x80);
}
