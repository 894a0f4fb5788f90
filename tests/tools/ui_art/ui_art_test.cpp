// The UI art tool run on lists of its own, and the game's list against the insets table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/options/country_names.h"
#include "app/player/td_career.h"
#include "app/prerace/rally_racer_look.h"
#include "app/shell/td_image.h"
#include "platform/base/paths.h"
#include "platform/foundation/locale.h"
#include "tests/support/program_output.h"
#include "tests/support/temp_bundle.h"
#include "tests/support/ui_screen_test.h"
#include "tools/ui_art/art_list.h"
#include "ui/ui_image.h"

namespace {

// Runs the tool on `list` in the bundle folder, which holds the flag drawings too; what it printed on
// standard error.
ProgramOutput run_uiart(const TempBundle& bundle, const std::string& list) {
  // Each run overwrites the list of the run before in the same bundle.
  bundle.write("list.json", list);
  // The folder is passed twice because drawings are read from it and pictures are written to it.
  // `2>&1` folds standard error into the captured text, which the tests search for fault messages.
  return program_output(std::string(DUSTREK_UIART) + " " + bundle.dir() + "/list.json " + bundle.dir() + " " +
                        bundle.dir() + " 2>&1");
}

// Gives null when the picture cannot be loaded, which the tests use as their check that it exists.
// `scale` only tells how many pixels make a point; `pixelAt` counts pixels, so the point (12, 10)
// is at (24, 20) in an @2x picture.
std::shared_ptr<UIImage> drawn(const TempBundle& bundle, const std::string& file, float scale) {
  return UIImage::imageWithContentsOfFile(bundle.dir() + "/" + file, scale);
}

// Allows 12 steps of 255 in each channel, so 0x20 (32) accepts 20 to 44. Alpha is compared too,
// and by default the pixel must be opaque.
bool near(const UIImage::Pixel& p, int r, int g, int b, int a = 255) {
  return std::abs(p.r - r) <= 12 && std::abs(p.g - g) <= 12 && std::abs(p.b - b) <= 12 &&
         std::abs(p.a - a) <= 12;
}

TEST(UiArt, DrawsEachKindAtBothScales) {
  TempBundle bundle;
  ProgramOutput run = run_uiart(bundle, R"({"images": [
    {"name": "plain", "draw": "button", "caps": [10, 12, 9, 11], "radius": 6, "fill": "#204080"},
    {"name": "plain_faded", "like": "plain", "opacity": 0.5},
    {"name": "glowing", "draw": "button", "caps": [20, 20, 20, 20], "margin": 8, "radius": 6,
     "glow": "#00ff00", "fill": ["#ffffff", "#000000"], "border": "#ff0000", "border_width": 2},
    {"name": "cross", "draw": "glyph", "size": [20, 20], "shapes": [
      {"path": "M 4 4 L 16 16 M 16 4 Q 10 10 4 16", "stroke": "#ffffff", "width": 3},
      {"circle": [10, 10, 2], "fill": "#ff0000"}]},
    {"name": "word", "draw": "glyph", "size": [60, 30], "shapes": [
      {"text": "HI", "bold": true, "size": 24, "at": [30, 26], "fill": "#00ff00"}]},
    {"name": "pill", "draw": "button", "caps": [0, 12, 0, 12], "size": [25, 16], "radius": 8,
     "fill": "#204080", "shapes": [{"circle": [6, 8, 3], "fill": "#ffffff"}]},
    {"name": "sky", "draw": "background", "format": "jpg", "size": [40, 30],
     "stops": [[0, "#0000ff"], [1, "#ffff00"]], "noise": 0.2, "noise_cell": 4, "seed": 3}]})");
  ASSERT_EQ(run.exit_code, 0) << run.printed;

  // Caps run top, left, bottom, right, and a button without a "size" is one point larger than its
  // caps: "plain" is 12 + 11 + 1 = 24 wide and 10 + 9 + 1 = 20 high. "pill" gets its height of 16
  // from its "size", as its top and bottom caps are 0.
  const struct {
    const char* file;
    int width, height;  // at 1x
  } sizes[] = {
      {"plain", 24, 20}, {"plain_faded", 24, 20}, {"glowing", 41, 41}, {"cross", 20, 20}, {"pill", 25, 16}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.file);
    for (int scale : {1, 2}) {
      std::shared_ptr<UIImage> image = drawn(
          bundle, std::string(size.file) + (scale == 2 ? "@2x.png" : ".png"), static_cast<float>(scale));
      ASSERT_TRUE(image);
      EXPECT_EQ(image->pixelWidth(), size.width * scale);
      EXPECT_EQ(image->pixelHeight(), size.height * scale);
    }
  }
  std::shared_ptr<UIImage> plain = drawn(bundle, "plain@2x.png", 2);
  // The radius of 6 covers 12 pixels at 2x, so the outermost pixel lies outside the curve.
  EXPECT_EQ(plain->pixelAt(0, 0).a, 0) << "rounded corner";
  EXPECT_TRUE(near(plain->pixelAt(24, 20), 0x20, 0x40, 0x80));
  // Half of 255 is 127.5, so about 128 is left of the full alpha.
  EXPECT_NEAR(drawn(bundle, "plain_faded.png", 1)->pixelAt(12, 10).a, 128, 3);

  std::shared_ptr<UIImage> glowing = drawn(bundle, "glowing.png", 1);
  // The margin is 8, so row 4 is halfway between the picture's edge and the body: the glow must
  // show there, but only partly opaque.
  const UIImage::Pixel glow = glowing->pixelAt(20, 4);  // in the margin above the body
  EXPECT_TRUE(glow.a > 0 && glow.a < 160 && glow.g > 200 && glow.r < 60)
      << glow.r << " " << glow.g << " " << glow.a;
  // The body starts at row 8 and the border is 2 wide, so row 9 is still border.
  EXPECT_TRUE(near(glowing->pixelAt(20, 9), 255, 0, 0)) << "border";
  // Both rows lie inside the border, which leaves the white to black fill alone to compare.
  EXPECT_GT(glowing->pixelAt(20, 14).r, glowing->pixelAt(20, 30).r) << "fill darkens downwards";

  // A button of its own size, not stretched up and down, with a shape over its body.
  std::shared_ptr<UIImage> pill = drawn(bundle, "pill@2x.png", 2);
  // The dot's centre (6, 8) is at pixel (12, 16). The next check, at pixel 30 or point 15, is
  // beyond its radius of 3 and must show the body's colour.
  EXPECT_TRUE(near(pill->pixelAt(12, 16), 255, 255, 255)) << "the dot";
  EXPECT_TRUE(near(pill->pixelAt(30, 16), 0x20, 0x40, 0x80));
  EXPECT_EQ(pill->pixelAt(0, 0).a, 0) << "rounded to half its height";

  std::shared_ptr<UIImage> cross = drawn(bundle, "cross@2x.png", 2);
  // Pixel (12, 12) is point (6, 6) on the falling diagonal, far enough from the centre to miss the
  // dot of radius 2.
  EXPECT_TRUE(near(cross->pixelAt(12, 12), 255, 255, 255)) << "on the stroke";
  // Shapes are painted in list order, so the later dot covers the crossing strokes.
  EXPECT_TRUE(near(cross->pixelAt(20, 20), 255, 0, 0)) << "the dot over it";
  EXPECT_EQ(cross->pixelAt(20, 4).a, 0);

  // The word is set centred on its anchor, standing on its baseline.
  std::shared_ptr<UIImage> word = drawn(bundle, "word@2x.png", 2);
  ASSERT_TRUE(word);
  // The limits start outside the 120 x 60 picture on the wrong sides. If no pixel matches, `right
  // - left` is -121 and the width check below fails.
  int left = 120, right = -1, bottom = -1;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      // Takes only solid green pixels, so the softened edges of the letters do not widen the
      // measured box.
      if (word->pixelAt(x, y).g < 200 || word->pixelAt(x, y).a < 200) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(right - left, 30);
  // The anchor's x of 30 is pixel column 60 at 2x.
  EXPECT_NEAR((left + right) / 2.0, 60, 3);
  EXPECT_NEAR(bottom, 51, 2);

  std::shared_ptr<UIImage> sky = drawn(bundle, "sky@2x.jpg", 2);
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->pixelWidth(), 80);
  // The gradient runs from blue at the top to yellow at the bottom, so blue is looked for near the
  // first row and red near the last. The loose limits leave room for noise and JPEG loss.
  EXPECT_GT(sky->pixelAt(40, 2).b, 150);
  EXPECT_GT(sky->pixelAt(40, 57).r, 150);
  int differing = 0;  // the noise varies a row of one gradient colour
  // Without noise a row of this gradient would have one colour and the count would stay near 0.
  for (int x = 1; x < 80; ++x) differing += sky->pixelAt(x, 30).r != sky->pixelAt(x - 1, 30).r;
  EXPECT_GT(differing, 10);
  EXPECT_TRUE(drawn(bundle, "sky.jpg", 1));
}

TEST(UiArt, AFaultyListWritesNothingAndNamesItsFaults) {
  // Each row holds the only entry of a list and a piece of the message it must bring. In the
  // second row margin 4 and radius 8 make a corner of 12, too large for caps of 10. In the fourth
  // the caps need 10 + 10 + 1 = 21 points of width and the size gives 20. Entries without a usable
  // name are counted from 1, shapes from 0.
  const struct {
    const char* entry;
    const char* fault;
  } rows[] = {
      {R"({"name": "b", "draw": "button", "caps": [10, 10, 10, 10], "radius": 8, "margin": 4, "fill": "#fff"})",
       "b: \"fill\" is not a colour"},
      {R"({"name": "b", "draw": "button", "caps": [10, 10, 10, 10], "radius": 8, "margin": 4, "fill": "#ffffff"})",
       "b: the rounded corners (margin + radius 12"},
      {R"({"name": "b", "draw": "button", "fill": "#ffffff"})", "b: a button needs its \"caps\""},
      {R"({"name": "b", "draw": "button", "caps": [0, 10, 0, 10], "size": [20, 8], "fill": "#ffffff"})",
       "b: \"size\" is smaller than the caps + 1"},
      {R"({"name": "b", "draw": "button", "caps": [0, 10, 0, 10], "radius": 4, "fill": "#ffffff"})",
       "b: the rounded corners (margin + radius 4"},
      {R"({"name": "b", "like": "a"})", "b: \"like\" names no earlier entry"},
      {R"({"name": "b", "draw": "glyph", "size": [8, 8], "shapes": [{"path": "M 1 1 l 2 2", "fill": "#ffffff"}]})",
       "b: shape 0 \"path\": unknown path command 'l'"},
      {R"({"name": "b", "draw": "glyph", "size": [8, 8], "shapes": [{"circle": [1, 1, 1]}]})",
       "b: shape 0 is neither filled nor stroked"},
      {R"({"name": "b", "draw": "glyph", "size": [8, 8], "shapes": [{"text": "", "at": [4, 6], "fill": "#ffffff"}]})",
       "b: shape 0 \"text\" is not a word"},
      {R"({"name": "b", "draw": "glyph", "size": [8, 8], "shapes": [{"text": "A", "at": [4], "fill": "#ffffff"}]})",
       "b: shape 0 \"at\" is not a list of 2 numbers"},
      {R"({"name": "b", "draw": "background", "size": [8, 8], "stops": [[0, "#ffffff"]], "direction": "up"})",
       "b: \"direction\" is not"},
      {R"({"name": "b", "draw": "sketch"})", "b: \"draw\" is not"},
      {R"({"name": "b", "draw": "flag", "size": [45, 30]})",
       "b: a flag's name is a two-letter lower-case country code"},
      {R"({"name": "bad name", "draw": "glyph"})", "entry 1: \"name\" must be"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entry);
    // A new folder for each row, so a picture found below can only come from this run.
    TempBundle bundle;
    ProgramOutput run = run_uiart(bundle, std::string(R"({"images": [)") + row.entry + "]}");
    EXPECT_NE(run.exit_code, 0);
    // Finds the text anywhere in the output, so the rows need only the telling part of a message.
    EXPECT_NE(run.printed.find(row.fault), std::string::npos) << run.printed;
    EXPECT_FALSE(path_exists(bundle.dir() + "/b.png"));
  }
  TempBundle bundle;
  // The second entry is sound in itself, since "a" is an earlier entry it may copy; only the
  // repeated name is at fault.
  ProgramOutput twice = run_uiart(bundle, R"({"images": [
    {"name": "a", "draw": "glyph", "size": [4, 4], "shapes": [{"rect": [0, 0, 4, 4, 1], "fill": "#ffffff"}]},
    {"name": "a", "like": "a"}]})");
  EXPECT_NE(twice.printed.find("a: named twice"), std::string::npos) << twice.printed;
}

TEST(UiArt, AFlagIsItsDrawingStretchedOverItsSize) {
  TempBundle bundle;
  // A 4:3 drawing: a red band over the upper quarter, a blue disc in the middle, white elsewhere.
  bundle.write("zz.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 480">
    <path fill="#fff" d="M0 0h640v480H0z"/><path fill="#f00" d="M0 0h640v120H0z"/>
    <circle cx="320" cy="300" r="100" fill="#00f"/></svg>)");
  // The drawing is 640 x 480 and the flag 45 x 30, so the two axes scale differently: 45/640
  // across and 1/16 down. A flag finds its drawing by its name, here "zz.svg".
  ProgramOutput run = run_uiart(bundle, R"({"images": [{"name": "zz", "draw": "flag", "size": [45, 30]}]})");
  ASSERT_EQ(run.exit_code, 0) << run.printed;
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const std::shared_ptr<UIImage> flag =
        drawn(bundle, scale == 2 ? "zz@2x.png" : "zz.png", static_cast<float>(scale));
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->pixelWidth(), 45 * scale);
    EXPECT_EQ(flag->pixelHeight(), 30 * scale);
    // Takes points of the flag at either scale and cuts off the fraction: y = 8.5 is row 8 at 1x
    // and row 17 at 2x.
    const auto at = [&](float x, float y) {
      return flag->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // The band spans the whole width and a quarter of the height; the disc stays in the middle.
    EXPECT_TRUE(near(at(2, 3), 255, 0, 0));
    // The band is 120 / 16 = 7.5 points high, so y = 6 is still red and y = 8.5 is already white.
    EXPECT_TRUE(near(at(43, 6), 255, 0, 0));
    EXPECT_TRUE(near(at(43, 8.5f), 255, 255, 255));
    // The disc's centre lands at (22.5, 18.75). Its radius of 100 becomes about 7 points across,
    // so it ends near x = 29.5 and the next check at x = 33 sees white.
    EXPECT_TRUE(near(at(22.5f, 19), 0, 0, 255));
    EXPECT_TRUE(near(at(33, 19), 255, 255, 255));
  }
  // A thin dark edge keeps a white flag apart from a white screen.
  const UIImage::Pixel edge = drawn(bundle, "zz@2x.png", 2)->pixelAt(89, 40);
  // Column 89 is the last of 90, and the drawing is white at this height, so a darker value can
  // only come from the edge.
  EXPECT_LT(edge.r, 220);
  // The edge darkens the flag but does not make it transparent.
  EXPECT_EQ(edge.a, 255);

  // A flag the set has no drawing of, or whose drawing is no picture, is a fault; nothing is written.
  const struct {
    const char* svg;
    const char* fault;
  } broken[] = {{nullptr, "yy: the flag set has no"}, {"<svg", "yy.svg"}};
  // The first row writes no drawing at all, the second a file that breaks off inside its first
  // tag.
  for (const auto& row : broken) {
    TempBundle other;
    if (row.svg) other.write("yy.svg", row.svg);
    // The other flag of the list has a readable drawing, so the fault is down to "yy" alone.
    other.write("zz.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 3"/>)");
    ProgramOutput failed = run_uiart(other, R"({"images": [{"name": "zz", "draw": "flag", "size": [45, 30]},
      {"name": "yy", "draw": "flag", "size": [45, 30]}]})");
    EXPECT_NE(failed.exit_code, 0);
    EXPECT_NE(failed.printed.find(row.fault), std::string::npos) << failed.printed;
    EXPECT_FALSE(path_exists(other.dir() + "/yy.png"));
  }
}

// The game's pictures: every name of the insets table is a button of the list whose caps are its
// insets, drawn in the bundle one point larger than the caps each way, and twice that at @2x.
class GameArtwork : public UiScreenTest {};

TEST_F(GameArtwork, EveryStretchableButtonFitsTheInsetsTable) {
  std::string text;
  ASSERT_TRUE(path_read_file(std::string(DUSTREK_TEST_BUNDLE_DIR) + "/ui_images.json", &text));
  std::vector<std::string> faults;
  // Uses the list reader from the tool's own sources, so names, kinds and caps are compared as
  // that reader returns them.
  std::optional<std::vector<ArtImage>> list = art_read_list(text, &faults);
  // The message is evaluated only when the check fails, so `faults.front()` is not touched for a
  // list that reads well.
  ASSERT_TRUE(list) << faults.front();
  int checked = 0;
  for (const auto& slot : TDImage::insetsTable()) {
    SCOPED_TRACE(slot.key);
    auto entry = std::find_if(list->begin(), list->end(),
                              [&](const ArtImage& image) { return image.name == slot.key; });
    // Fatal, because the entry is dereferenced below.
    ASSERT_NE(entry, list->end());
    EXPECT_EQ(entry->draw, "button");
    const ImageCapInsets& insets = slot.value;
    // The list keeps caps as top, left, bottom, right; the four checks depend on that order.
    EXPECT_EQ(entry->caps[0], insets.top);
    EXPECT_EQ(entry->caps[1], insets.left);
    EXPECT_EQ(entry->caps[2], insets.bottom);
    EXPECT_EQ(entry->caps[3], insets.right);
    std::shared_ptr<UIImage> image = TDImage::imageNamed(slot.key);
    ASSERT_TRUE(image);
    // The one point more than the caps is the column that stretches between them.
    EXPECT_EQ(image->size().width, insets.left + insets.right + 1);
    EXPECT_EQ(image->size().height, insets.top + insets.bottom + 1);
    std::shared_ptr<UIImage> retina = UIImage::imageWithContentsOfFile(
        std::string(DUSTREK_TEST_BUNDLE_DIR) + "/" + slot.key + "@2x.png", 2);
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->pixelWidth(), 2 * image->pixelWidth());
    ++checked;
  }
  // Guards against a table that is empty or cut short, which the loop alone would pass. The number
  // has to follow when a button is added to the insets table or taken out.
  EXPECT_EQ(checked, 23);
}

TEST_F(GameArtwork, EveryCountryHasAFlagAndEveryCareerDriverAPortrait) {
  for (const std::string& code : Locale::isoCountryCodes()) {
    std::string name = code;
    // The flag pictures are named in lower case. The cast to `unsigned char` is needed because
    // `std::tolower` is undefined for negative values, which a plain `char` can have.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(TDImage::imageNamed(name)) << code;
    // Takes the code as the locale lists it, without the lower-casing done above.
    EXPECT_TRUE(country_flag_image(code)) << code << " as the picker and the player panel show it";
  }
  // The nation of players without a country has a flag of its own, unlike any country's.
  std::shared_ptr<UIImage> nation = country_flag_image("xx");
  ASSERT_TRUE(nation);
  // Compares the pixels with one real flag, so a fallback that merely repeats that picture would
  // fail.
  EXPECT_NE(nation->rgbaPixels(), TDImage::imageNamed("de")->rgbaPixels());
  const Json& opponents = TDCareer::career().opponents();
  // Without opponents the loop below would check nothing and still pass.
  ASSERT_FALSE(opponents.empty());
  for (const auto& [key, opponent] : opponents.items()) {
    EXPECT_TRUE(TDImage::imageNamed("opponent_showcase_" + opponent["picture"].get<std::string>())) << key;
    // As the pre-race views show the driver.
    const RallyRacerLook look = rally_racer_look({{"id", key}}, {{"car_class_allowed", "A"}}, false);
    EXPECT_TRUE(look.portrait) << key;
    EXPECT_TRUE(rally_flag_image(look.country)) << key << " " << look.country;
  }
  EXPECT_TRUE(TDImage::imageNamed("opponent_showcase_99")) << "the track author";
  // Comes last, so it covers the lookups of the whole test.
  EXPECT_TRUE(missedImages.empty());
}

TEST_F(GameArtwork, FlagsShowTheirCountrysDesign) {
  // Points of the 45 x 30 flag and the colour each must have there.
  const auto red = [](const UIImage::Pixel& p) { return p.r > 150 && p.g < 80 && p.b < 90; };
  const auto white = [](const UIImage::Pixel& p) { return p.r > 220 && p.g > 220 && p.b > 220; };
  const auto black = [](const UIImage::Pixel& p) { return p.r < 50 && p.g < 50 && p.b < 50; };
  // The low limit on blue admits dark navy. Green below 100 keeps it apart from `sky`, which needs
  // more than 160, so no pixel passes as both.
  const auto blue = [](const UIImage::Pixel& p) { return p.b > 80 && p.r < 60 && p.g < 100; };
  const auto sky = [](const UIImage::Pixel& p) { return p.b > 200 && p.g > 160 && p.r > 80 && p.r < 140; };
  const auto green = [](const UIImage::Pixel& p) { return p.g > 110 && p.r < 80 && p.b < 110; };
  const auto yellow = [](const UIImage::Pixel& p) { return p.r > 200 && p.g > 160 && p.b < 80; };
  const struct {
    const char* code;
    const char* part;
    float x, y;
    // A plain function pointer is enough because the colour lambdas capture nothing.
    bool (*colour)(const UIImage::Pixel&);
  } points[] = {
      {"al", "red field, hoist top", 3, 3, red},
      {"al", "red field, fly bottom", 42, 27, red},
      {"al", "eagle's body", 22, 15, black},
      {"al", "left wing", 18, 11, black},
      {"al", "right wing", 27, 11, black},
      {"se", "blue field, hoist top", 3, 3, blue},
      {"se", "blue field, fly bottom", 42, 27, blue},
      {"se", "upright of the cross", 17, 4, yellow},
      {"se", "arm of the cross", 38, 15, yellow},
      {"se", "crossing", 17, 15, yellow},
      {"gb", "red crossing", 22.5f, 15, red},
      {"gb", "red upright", 22.5f, 2, red},
      {"gb", "red arm", 43, 15, red},
      {"gb", "blue between the crosses, hoist top", 12, 2, blue},
      {"gb", "blue between the crosses, fly bottom", 33, 28, blue},
      {"au", "blue field, fly top", 44, 1, blue},
      {"au", "blue field, hoist bottom", 2, 28, blue},
      {"au", "red crossing of the canton", 11.25f, 7.5f, red},
      {"au", "Commonwealth star", 11.25f, 22.5f, white},
      {"fi", "white field, hoist top", 2, 2, white},
      {"fi", "white field, fly bottom", 44, 28, white},
      {"fi", "blue crossing", 17, 15, blue},
      {"fi", "blue upright", 17, 3, blue},
      {"fi", "blue arm", 40, 15, blue},
      {"fj", "light blue field, hoist bottom", 2, 28, sky},
      {"fj", "light blue field, fly top", 44, 2, sky},
      {"fj", "red crossing of the canton", 11.25f, 7.5f, red},
      {"fj", "red cross of the shield", 33, 19.5f, red},
      {"us", "red top stripe", 40, 1, red},
      {"us", "white second stripe", 40, 3.5f, white},
      {"us", "red bottom stripe", 40, 29, red},
      {"us", "blue canton between stars", 4.3f, 1.5f, blue},
      {"us", "white stripe under the canton", 5, 17.3f, white},
      {"jp", "white field, hoist top", 3, 3, white},
      {"jp", "white above the disc", 22.5f, 3, white},
      {"jp", "red disc's centre", 22.5f, 15, red},
      {"jp", "red disc towards the fly", 30, 15, red},
      {"br", "green field", 2, 2, green},
      {"br", "yellow rhombus", 22.5f, 5, yellow},
      {"br", "blue globe", 19, 11, blue},
      {"za", "red band", 40, 3, red},
      {"za", "green band", 40, 15, green},
      {"za", "blue band", 40, 27, blue},
      {"za", "black triangle", 2, 15, black},
  };
  for (const auto& point : points) {
    SCOPED_TRACE(std::string(point.code) + ": " + point.part);
    std::shared_ptr<UIImage> flag = UIImage::imageWithContentsOfFile(
        std::string(DUSTREK_TEST_BUNDLE_DIR) + "/" + point.code + "@2x.png", 2);
    // Fatal, so a flag that cannot be loaded ends the test before its pixels are read.
    ASSERT_TRUE(flag);
    // The points are doubled below, which is right only for a picture 90 pixels wide.
    ASSERT_EQ(flag->pixelWidth(), 90);
    // The fraction is cut off after doubling: x = 11.25 becomes 22.5 and reads column 22.
    const UIImage::Pixel p = flag->pixelAt(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2));
    EXPECT_TRUE(point.colour(p)) << int{p.r} << "," << int{p.g} << "," << int{p.b};
  }
}

}  // namespace
