/*
 * Checks how pictures are found in the bundle and given their stretch insets, and how colours are
 * made from hex values. The insets live in a process-wide hash table keyed by bare picture name,
 * which has to be filled before lookups can apply them. Its layout is compared slot by slot with a
 * plain reimplementation fed the same names in the same order. The image fixture empties that
 * table and the image name cache before a test and refills the table afterwards, because both are
 * shared with other tests. The last test turns a missing picture into an expected failure.
 */
#include "app/shell/td_image.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/texture/image_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/ui_screen_test.h"
#include "ui/color.h"
#include "ui/ui_image.h"

namespace {

// The artwork's insets, top, left, bottom, right, in the order they go into the table.
const std::vector<std::pair<std::string, ImageCapInsets>>& artwork_insets() {
  // Built once, on the first call. A list rather than a map, because the order of insertion
  // decides which slot a colliding name gets.
  static const std::vector<std::pair<std::string, ImageCapInsets>> entries = [] {
    std::vector<std::pair<std::string, ImageCapInsets>> list;
    auto add = [&list](ImageCapInsets insets, std::initializer_list<const char*> names) {
      for (const char* name : names) list.push_back({name, insets});
    };
    add({23, 23, 22, 22}, {"button_black45", "button_black45_selected", "button_black45_disabled"});
    add({38, 38, 39, 39},
        {"button_big_glossy_blue_up", "button_big_glossy_blue_down", "button_big_glossy_red_up",
         "button_big_glossy_red_down", "button_big_glossy_green_up", "button_big_glossy_green_down",
         "button_big_glossy_grey_up", "button_big_glossy_grey_down", "button_big_glossy_dark_grey_up",
         "button_big_glossy_blue_disabled", "button_big_glossy_green_disabled"});
    add({44, 44, 43, 43}, {"button_blue_inset_up", "button_blue_inset_down"});
    add({55, 55, 54, 54}, {"button_glowing_blue_up", "button_glowing_green_up", "button_glowing_grey_up"});
    add({20, 20, 19, 19}, {"button_white"});
    add({30, 30, 29, 29}, {"button60"});
    add({20, 20, 19, 19}, {"segmented_control_normal", "segmented_control_selected"});
    return list;
  }();
  return entries;
}

// The table's scheme written plainly: djb2 over the bytes, linear probing from hash & mask, and
// before each new name a rebuild to the next power of two (at least 8) above twice the count
// whenever count + 1 reaches half the capacity.
class PlainInsetsTable {
 public:
  // Names must be distinct: a repeated one would take a second slot and count twice.
  void insert(const std::string& name) {
    if (slots_.empty() || 2 * (names_.size() + 1) >= slots_.size()) {
      // The capacity starts at 8 and doubles on the 4th, 8th and 16th name. On the 4th, 2 * 4 = 8
      // reaches the capacity and the loop goes on to 16. The 23 artwork names need 2 * 23 = 46, so
      // the table ends at 64.
      size_t capacity = std::max<size_t>(slots_.size(), 8);
      while (capacity <= 2 * (names_.size() + 1)) capacity *= 2;
      std::vector<std::string> old = std::move(slots_);
      slots_.assign(capacity, "");
      // Kept names are placed again in slot order, not in the order they came in. With linear
      // probing this decides where colliding names end up.
      for (const std::string& kept : old) {
        if (!kept.empty()) place(kept);
      }
    }
    names_.push_back(name);
    place(name);
  }
  const std::vector<std::string>& slots() const { return slots_; }

 private:
  void place(const std::string& name) {
    uint32_t h = 5381;
    // The bytes are read as unsigned so that one above 127 adds its full value, and the 32-bit
    // product simply wraps round.
    for (unsigned char c : name) h = h * 33 + c;
    // Masking works as a remainder only because the capacity is a power of two. The probe below
    // always finds a free slot, since the table is kept less than half full.
    size_t i = h & (slots_.size() - 1);
    while (!slots_[i].empty()) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = name;
  }
  std::vector<std::string> slots_;
  std::vector<std::string> names_;
};

class TDImageTest : public testing::Test {
 protected:
  TDImageTest() {
    // Without this a picture cached by an earlier test could be returned in place of the one in
    // this test's bundle.
    UIImage::clearNameCache();
    TDImage::resetInsetsCacheForTesting();
  }
  ~TDImageTest() override {
    UIImage::clearNameCache();
    // Filled again, not left empty, so that tests running later in the process find the insets.
    TDImage::initInsetsCache();
  }

  // A small opaque picture of the name in the bundle, PNG or JPEG by its extension.
  void writePicture(const std::string& file) {
    std::vector<uint8_t> rgba(8 * 6 * 4, 200);
    const std::string path = bundle.dir() + "/" + file;
    // A failed assertion here leaves only this helper; the calling test runs on.
    if (file.ends_with(".jpg")) {
      ASSERT_NE(stbi_write_jpg(path.c_str(), 8, 6, 4, rgba.data(), 90), 0);
    } else {
      ASSERT_TRUE(image_write_png(path, rgba.data(), 8, 6));
    }
  }

  TempBundle bundle;
};

TEST_F(TDImageTest, TheTableHoldsTheArtworkInsetsInTheEngineScheme) {
  TDImage::initInsetsCache();
  const TDImage::InsetsTable& table = TDImage::insetsTable();
  PlainInsetsTable plain;
  for (const auto& [name, insets] : artwork_insets()) plain.insert(name);
  EXPECT_EQ(table.count, 23u);
  // Stops the test on a mismatch, because the loop below uses one index for both tables.
  ASSERT_EQ(table.capacity(), plain.slots().size());
  EXPECT_EQ(table.capacity(), 64u);
  // Every name in the slot the plain scheme puts it, with its insets.
  std::map<std::string, ImageCapInsets> expected(artwork_insets().begin(), artwork_insets().end());
  for (uint32_t i = 0; i < table.capacity(); ++i) {
    EXPECT_EQ(std::string(table.slots[i].key), plain.slots()[i]) << "slot " << i;
    if (plain.slots()[i].empty()) continue;
    const ImageCapInsets& want = expected[plain.slots()[i]];
    const ImageCapInsets& got = table.slots[i].value;
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.bottom, want.bottom);
    EXPECT_EQ(got.right, want.right);
  }
  // The unlock button's picture is not in the table, although a button with it has insets.
  EXPECT_EQ(table.find("button_big_glossy_green_unlock_up"), nullptr);
  // A second fill overwrites: nothing is added.
  TDImage::initInsetsCache();
  EXPECT_EQ(table.count, 23u);
}

TEST_F(TDImageTest, InsetsFollowTheBareNameWhateverTheFileType) {
  writePicture("button_white.png");
  writePicture("button60.jpg");
  writePicture("fake_blur_1.jpg");
  TDImage::initInsetsCache();
  const struct {
    const char* name;
    const char* extension;
    bool found;
    EdgeInsets insets;
  } rows[] = {
      {"button_white", "png", true, {20, 20, 19, 19}},
      {"button_white", nullptr, true, {20, 20, 19, 19}},  // a bare name reads as PNG
      {"button60", "jpg", true, {30, 30, 29, 29}},
      {"fake_blur_1", "jpg", true, {}},
      {"button_black45", "png", false, {}},  // in the table, not in the bundle
      {"button60", "png", false, {}},
  };
  // Started after the files are written and the table filled, so it hears the lookups alone.
  LogCapture log;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + "." + (row.extension ? row.extension : ""));
    std::shared_ptr<UIImage> image = TDImage::imageNamed(row.name, row.extension);
    ASSERT_EQ(image != nullptr, row.found);
    if (!image) continue;
    EXPECT_EQ(image->capInsets(), row.insets);
    // The width of the picture written above, which shows that its pixels were really loaded.
    EXPECT_EQ(image->pixelWidth(), 8);
  }
  EXPECT_TRUE(log.lines().empty()) << "a missing picture is no news";
  EXPECT_EQ(TDImage::imageNamed("button_white")->capInsets(), (EdgeInsets{20, 20, 19, 19}));
}

TEST_F(TDImageTest, NothingHasInsetsBeforeTheTableIsFilled) {
  writePicture("button_white.png");
  std::shared_ptr<UIImage> image = TDImage::imageNamed("button_white");
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->capInsets().isZero());
  TDImage::initInsetsCache();
  // The same picture was already loaded without insets. A second lookup must apply the table anew
  // and not repeat the earlier result.
  EXPECT_EQ(TDImage::imageNamed("button_white")->capInsets(), (EdgeInsets{20, 20, 19, 19}));
}

TEST(ColorWithHex, TakesTheLowThreeBytesOpaque) {
  const struct {
    uint32_t hex;
    uint32_t same_as;
  } rows[] = {{0xFF302F24, 0x302F24}, {0x12000000, 0x000000}, {0xFFFFFFFF, 0xFFFFFF}};
  // The top byte is dropped, whatever it holds: 0x12000000 gives opaque black.
  for (const auto& row : rows)
    EXPECT_EQ(colorWithHex(row.hex), colorWithHex(row.same_as)) << std::hex << row.hex;
  EXPECT_EQ(colorWithHex(0x000000), Color::rgba(0, 0, 0, 1));
  const Color c = colorWithHex(0x302F24);
  // Compared exactly, so the expected value is also formed by multiplying with 1 / 255; a direct
  // division could differ in the last bit.
  EXPECT_EQ(c.r, 0x30 * (1.0f / 255.0f));
  EXPECT_EQ(c.g, 0x2F * (1.0f / 255.0f));
  EXPECT_EQ(c.b, 0x24 * (1.0f / 255.0f));
  EXPECT_EQ(colorWithHex(0xFFFFFF).r, 255 * (1.0f / 255.0f));
}

TEST(ColorByChangingAlpha, KeepsTheColourAtTheNewAlpha) {
  EXPECT_EQ(colorByChangingAlphaTo(0.3f, Color::white(1, 1)), Color::white(1, 0.3f));
  // The alpha is replaced, not multiplied, or a fully transparent colour could never become
  // opaque.
  EXPECT_EQ(colorByChangingAlphaTo(1, Color::rgba(0.2f, 0.4f, 0.6f, 0)), Color::rgba(0.2f, 0.4f, 0.6f, 1));
}

// The fixture every screen test shares: a picture the bundle lacks fails the test, quietly.
class UiScreenFixture : public UiScreenTest {};

TEST_F(UiScreenFixture, APictureTheBundleLacksFailsTheTest) {
  // Nothing is written to a temporary bundle here, so this shows the lookup works before the
  // failing case is tried.
  EXPECT_TRUE(TDImage::imageNamed("button_white"));
  EXPECT_FALSE(TDImage::imageNamed("button_white")->capInsets().isZero());
  LogCapture log;
  // The macro runs the lookup, catches the failure it reports and passes only if the message
  // contains this text.
  EXPECT_NONFATAL_FAILURE(UIImage::imageNamed("no_such_picture"), "no picture \"no_such_picture\"");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(missedImages, std::vector<std::string>{"no_such_picture"});
  // The miss was intended, so it is taken off the fixture's list.
  missedImages.clear();
}

}  // namespace
