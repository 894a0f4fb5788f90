// The track outline: what it draws of a road list, where it puts the icons and dots, how thick its
// lines are, and the surface shares it reports, drawn through GraphicsContext into pictures.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/toolkit/preview_view.h"
#include "tests/support/bundle_files.h"
#include "tests/support/game_resources_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/road_document.h"
#include "ui/graphics_context.h"

namespace {
namespace preview_view {

// The size of the view and of the picture it is drawn into; at scale 1 a point is a pixel.
constexpr float kWidth = 400;
constexpr float kHeight = 200;
// The start and finish icons' side at the view's icon scale of 1.
constexpr float kIconSize = 27;

using Segment = RoadSpec::Segment;

// Three straight segments 100 long along x.
RoadSpec straight_road() {
  // Start and finish are counted in segments: 0.5 is halfway along the first one (x = 50) and 2.5
  // halfway along the third (x = 250).
  return {{{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {{"gravel"}, {"gravel"}, {"gravel"}}, 0.5f, 2.5f, {}};
}

// Keeps each report in the order it came. Reports are made by drawing, one for each drawing that
// has a road to show, so their number also tells how often that happened.
class Recorder : public PreviewViewDelegate {
 public:
  void previewViewAddMaterials(const std::vector<std::string>& materials) override {
    reports.push_back(materials);
  }
  std::vector<std::vector<std::string>> reports;
};

// Draws the view without a window by calling drawRect on a new cairo surface. Such a surface
// starts fully transparent, so whatever ink is found later was put there by the view.
std::shared_ptr<UIImage> draw(PreviewView& view) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth), static_cast<int>(kHeight));
  cairo_t* cr = cairo_create(surface);
  GraphicsContext context(cr);
  view.drawRect(context, view.bounds());
  cairo_destroy(cr);
  return UIImage::imageWithSurface(surface, 1);
}

// The alpha limit of 20 leaves out the faintest edge pixels.
bool any_ink(const UIImage::Pixel& p) { return p.a > 20; }
bool white(const UIImage::Pixel& p) { return p.a > 200 && p.r > 235 && p.g > 235 && p.b > 235; }

// Counts the pixels that differ in any channel, with no tolerance, over the size that draw makes.
// When box is given and something differs, it receives the smallest rectangle around the
// differences; for equal pictures it is left untouched.
int differing_pixels(const UIImage& a, const UIImage& b, Rect* box = nullptr) {
  int count = 0;
  Ink where;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const UIImage::Pixel p = a.pixelAt(x, y), q = b.pixelAt(x, y);
      if (p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a) continue;
      ++count;
      where.x0 = std::min(where.x0, x);
      where.x1 = std::max(where.x1, x);
      where.y0 = std::min(where.y0, y);
      where.y1 = std::max(where.y1, y);
    }
  }
  // The limits are inclusive, hence the + 1: a single differing pixel at x = 7 gives a width of 7
  // - 7 + 1 = 1.
  if (box && count) *box = rect_make(where.x0, where.y0, where.x1 - where.x0 + 1, where.y1 - where.y0 + 1);
  return count;
}

// The game resources are loaded once and shared by the suite's tests, while each test gets a view
// and a recorder of its own.
class PreviewViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test_load_game_resources(); }
  static void TearDownTestSuite() { test_release_game_resources(); }

  PreviewViewTest() : view(std::make_shared<PreviewView>(rect_make(0, 0, kWidth, kHeight))) {
    view->setDelegate(&recorder);
  }

  // Gives the view the road and draws it once, so a road with something to show adds one report
  // per call.
  std::shared_ptr<UIImage> drawRoad(const Json& road, const std::string& theme = "theme1") {
    view->updateRoad(road, theme);
    return draw(*view);
  }

  std::shared_ptr<PreviewView> view;
  Recorder recorder;
};

TEST_F(PreviewViewTest, ADictionaryAndAOneElementArrayDrawTheSame) {
  const Json road = road_dictionary(straight_road());
  const auto single = drawRoad(road);
  const auto list = drawRoad(Json::array({road}));
  // Two empty pictures would also be equal, so the outline must first be seen to be there.
  EXPECT_GT(ink(*single, rect_make(0, 0, kWidth, kHeight), any_ink).count, 500);
  EXPECT_EQ(differing_pixels(*single, *list), 0);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[0], recorder.reports[1]);
}

// The image turned over left to right.
std::shared_ptr<UIImage> mirrored(const UIImage& image) {
  const int width = image.pixelWidth(), height = image.pixelHeight();
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const UIImage::Pixel p = image.pixelAt(width - 1 - x, y);
      // Four bytes a pixel, row by row. Column x is read from width - 1 - x, so in a picture 400
      // wide column 0 comes from column 399.
      uint8_t* out =
          &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
    }
  }
  return UIImage::imageWithRGBA(rgba.data(), width, height, 1);
}

TEST_F(PreviewViewTest, AReversedRoadsFlagPointsBackAndStillStandsUpright) {
  // Driving towards +x the flag stands above the road, its cloth ahead of the pole.
  const float middle = kHeight / 2;
  const Rect left = rect_make(0, 0, kWidth / 4, kHeight);
  const auto forward = drawRoad(road_dictionary(straight_road()));
  // The rows within 2 points of the middle are left out, since the road itself runs there. The
  // added 20 asks for real ink above the road even when there is none below it.
  EXPECT_GT(ink(*forward, rect_make(0, 0, kWidth / 4, middle - 2), white).count,
            3 * ink(*forward, rect_make(0, middle + 2, kWidth / 4, middle), white).count + 20);
  // Driven back, it is the same flag seen in a mirror: still above the road, its cloth towards -x.
  RoadSpec reversed = straight_road();
  // Start becomes 2.5 and finish 0.5, so the road is driven from x = 250 to x = 50 and its flag
  // moves to the right quarter of the picture.
  std::swap(reversed.start, reversed.finish);
  const auto back = drawRoad(road_dictionary(reversed));
  const Rect right = rect_make(kWidth * 3 / 4, 0, kWidth / 4, kHeight);
  // Mirroring the first picture brings its flag from the left quarter to the right one, where it
  // can be compared pixel by pixel with the flag of the reversed road.
  const auto forwardSeenInAMirror = mirrored(*forward);
  EXPECT_GT(ink(*back, right, white).count, 100);
  int differing = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = static_cast<int>(right.minX()); x < static_cast<int>(kWidth); ++x) {
      const UIImage::Pixel p = back->pixelAt(x, y), q = forwardSeenInAMirror->pixelAt(x, y);
      // Edge smoothing may differ a little between a drawn flag and a mirrored one, so small
      // channel differences are let through, and up to 10 larger ones.
      if (std::abs(p.a - q.a) > 40 || std::abs(p.r - q.r) > 40) ++differing;
    }
  }
  EXPECT_LE(differing, 10);
  // The finish disc is where the start was.
  EXPECT_GT(ink(*back, left, white).count, 100);
}

// The bundle's tracks, each driven away from its start in its own direction (Red Dust Run towards
// -x): every start flag stands upright, more of its white above the flag's foot than below it.
TEST_F(PreviewViewTest, EveryBundledTracksStartFlagStandsUpright) {
  // Without checkpoints no dot near the start can add to the counted ink.
  view->setRenderCheckpoints(false);
  for (const char* file : {"default_track.json", "track1.json", "track2.json", "track3.json"}) {
    SCOPED_TRACE(file);
    Json document = test_read_bundle_json(file);
    // The road and theme may lie one level down, under track_data; a document without a theme is
    // drawn with theme1.
    if (document.contains("track_data")) document = document["track_data"];
    const auto image = drawRoad(document["road"], document.value("theme", std::string("theme1")));
    const std::optional<Point> start = view->startPoint();
    ASSERT_TRUE(start);
    const float half = kIconSize / 2;
    // The two boxes are as wide as the icon, 27, and leave out the rows next to the start point.
    // This one is 12.5 high and the lower one 13.5, so the difference in size does not favour the
    // result wanted.
    const int above =
        ink(*image, rect_make(start->x - half, start->y - half, 2 * half, half - 1), white).count;
    const int below = ink(*image, rect_make(start->x - half, start->y + 1, 2 * half, half), white).count;
    EXPECT_GT(above, 2 * below + 20) << "above " << above << ", below " << below;
  }
}

TEST_F(PreviewViewTest, HiddenSegmentsAreNeitherDrawnNorFittedButCountInTheShares) {
  RoadSpec hidden = straight_road();
  // Straight on, so the shown segments keep their handles; fitted, it would shrink the outline.
  hidden.points.push_back({600, 0});
  hidden.segments.push_back({"asphalt", false});
  hidden.finish = 2.5f;
  const auto withHidden = drawRoad(road_dictionary(hidden), "theme1");
  const auto plain = drawRoad(road_dictionary(straight_road()), "theme1");
  EXPECT_EQ(differing_pixels(*withHidden, *plain), 0);
  ASSERT_EQ(recorder.reports.size(), 2u);
  // The hidden asphalt takes a share beside the gravel although it leaves no pixel in the picture.
  ASSERT_EQ(recorder.reports[0].size(), 2u);
  EXPECT_NE(std::find_if(recorder.reports[0].begin(), recorder.reports[0].end(),
                         [](const std::string& s) { return s.find("% ASPHALT") != std::string::npos; }),
            recorder.reports[0].end());
  EXPECT_EQ(recorder.reports[1], std::vector<std::string>{"100% GRAVEL"});
}

TEST_F(PreviewViewTest, AMainRoadLongerThanTenThousandDrawsThinnerLines) {
  // The same road driven over 12000 and over 6600: one column left of the start icon.
  RoadSpec road{{{0, 0}, {6000, 0}, {12000, 0}}, {{"gravel"}, {"gravel"}}, 0, 2, {}};
  // The first run covers 2 segments of 6000, which is 12000; the second goes from 0.5 to 1.6,
  // which is 1.1 x 6000 = 6600. The points stay the same, so the outline keeps its scale and only
  // the line width can change.
  view->setRenderCheckpoints(false);
  const auto longRun = drawRoad(road_dictionary(road));
  road.start = 0.5f;
  road.finish = 1.6f;
  const auto shortRun = drawRoad(road_dictionary(road));
  // The road is level, so in a column one pixel wide the number of inked pixels is the line's
  // thickness.
  const Rect column = rect_make(50, 0, 1, kHeight);
  const int thin = ink(*longRun, column, any_ink).count;
  const int thick = ink(*shortRun, column, any_ink).count;
  // The thick line needs some pixels for the ratio to mean anything. The ratio may lie between 0.4
  // and 0.8.
  EXPECT_GE(thick, 6);
  EXPECT_NEAR(static_cast<float>(thin) / static_cast<float>(thick), 0.6f, 0.2f);
}

TEST_F(PreviewViewTest, SetLineColorResetsTheOpacityToOne) {
  // The order matters: setting a colour discards an opacity set before it, so a caller who wants
  // both sets the opacity last.
  view->setLineColorAlpha(0.3f);
  view->setLineColor(Color::rgba(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(view->colorAlpha(), 1);
  const auto opaque = drawRoad(road_dictionary(straight_road()));
  const UIImage::Pixel p = opaque->pixelAt(static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2));
  EXPECT_GT(p.a, 250);
  EXPECT_GT(p.r, 250);
  view->setLineColorAlpha(0.4f);
  const auto faint = drawRoad(road_dictionary(straight_road()));
  // An opacity of 0.4 gives an alpha of 0.4 x 255 = 102.
  EXPECT_NEAR(faint->pixelAt(static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2)).a, 102, 4);
}

TEST_F(PreviewViewTest, StylesZeroAndOneDifferOnlyInTheCheckpointColour) {
  RoadSpec road = straight_road();
  // Halfway along the middle segment, x = 150 of 300, which is drawn at the centre of the picture.
  road.checkpoints = {1.5f};
  const Json dictionary = road_dictionary(road);
  view->setStyle(0);
  const auto normal = drawRoad(dictionary);
  view->setStyle(1);
  const auto whiteStyle = drawRoad(dictionary);
  Rect box;
  // The test must stop here when nothing differs, because box is filled only if there are
  // differences.
  ASSERT_GT(differing_pixels(*normal, *whiteStyle, &box), 40);
  // Only the dot (12 points) in the middle of the road differs.
  EXPECT_LE(box.size.width, 13);
  EXPECT_LE(box.size.height, 13);
  EXPECT_NEAR(box.origin.x + box.size.width / 2, kWidth / 2, 3);
  const auto centre = [](const UIImage& image) {
    return image.pixelAt(static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2));
  };
  EXPECT_GT(centre(*normal).g, centre(*normal).b + 80);  // light green
  EXPECT_NEAR(centre(*whiteStyle).r, centre(*whiteStyle).b, 3);
}

TEST_F(PreviewViewTest, TwoHalfSharesComeInTheTableSlotOrderNotAlphabetically) {
  // Both shares are 50, so their size cannot settle the order; by the alphabet ICE would come
  // first.
  const RoadSpec road{{{0, 0}, {100, 0}, {200, 0}}, {{"snow"}, {"ice"}}, 0, 2, {}};
  drawRoad(road_dictionary(road), "theme2");
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0], (std::vector<std::string>{"50% SNOW", "50% ICE"}));
}

TEST_F(PreviewViewTest, AnythingButADictionaryOrArrayIsLoggedAndTheOldRoadStays) {
  const Json road = road_dictionary(straight_road());
  view->updateRoad(road, "theme1");
  LogCapture log;
  view->updateRoad(Json(5), "theme2");
  // Json() is null. It is refused just as the number is, which makes two log lines in all.
  view->updateRoad(Json(), "theme2");
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.contains("neither a dictionary nor an array"));
  // A single dictionary is stored as an array of one, and the refused calls have not replaced it.
  EXPECT_EQ(view->roadData(), Json::array({road}));
}

// A long road's segments take megabytes while they are read: the preview reads its roads once, when
// they are given, and a drawing reads none.
TEST_F(PreviewViewTest, TheRoadsAreReadWhenGivenAndNotAtEachDrawing) {
  LogCapture log;
  // This road is refused when it is read, and each reading would log that again. The number of log
  // lines therefore counts the readings, and it must still be 1 after two drawings.
  view->updateRoad(Json::object({{"version", "one"}}), "theme1");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("road dictionary refused"));
  for (int i = 0; i < 2; ++i) {
    const auto picture = draw(*view);
    EXPECT_EQ(ink(*picture, rect_make(0, 0, kWidth, kHeight), any_ink).count, 0);
  }
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(PreviewViewTest, NothingToShowDrawsAndReportsNothing) {
  const auto empty = drawRoad(Json::array());
  EXPECT_EQ(ink(*empty, rect_make(0, 0, kWidth, kHeight), any_ink).count, 0);
  RoadSpec hidden = straight_road();
  // Hidden segments count in the shares only beside a shown one; with all of them hidden no report
  // is made at all.
  for (Segment& segment : hidden.segments) segment.minimap = false;
  const auto none = drawRoad(road_dictionary(hidden));
  EXPECT_EQ(ink(*none, rect_make(0, 0, kWidth, kHeight), any_ink).count, 0);
  EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(PreviewViewTest, UnknownThemesAndRoadTypesLeaveTheirSharesOut) {
  drawRoad(road_dictionary(straight_road()), "theme9");
  // An unknown theme still brings a report, but an empty one, unlike a road with nothing to show.
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_TRUE(recorder.reports[0].empty());

  RoadSpec mixed = straight_road();
  mixed.segments[2].type = "lava";
  LogCapture log;
  drawRoad(road_dictionary(mixed), "theme1");
  // Drawn again without a new road: the report is repeated, but the unknown type must not be
  // logged a second time.
  draw(*view);
  ASSERT_EQ(recorder.reports.size(), 3u);
  EXPECT_EQ(recorder.reports[1].size(), 1u);
  EXPECT_NE(recorder.reports[1][0].find("% GRAVEL"), std::string::npos);
  EXPECT_EQ(recorder.reports[1], recorder.reports[2]);
  int lavaLines = 0;
  for (const std::string& line : log.lines()) lavaLines += line.find("lava") != std::string::npos;
  EXPECT_EQ(lavaLines, 1);
}

TEST(PreviewShareText, IsCutAtTwoHundredBytesOnACharacterBoundary) {
  std::string name;
  // The 120 letters make 240 bytes, which with the 4 of "42% " is more than the limit of 200.
  for (int i = 0; i < 120; ++i) name += "\xC3\xA9";  // é, two bytes each
  const std::string text = preview_share_text(42.4f, name);
  EXPECT_LE(text.size(), 200u);
  EXPECT_EQ(text.substr(0, 4), "42% ");
  // After the 4 bytes in front, an even number remains only if no letter was cut in half.
  EXPECT_EQ((text.size() - 4) % 2, 0u);
  // The share is rounded to the nearest whole: 99.6 becomes 100, as 42.4 became 42 above.
  EXPECT_EQ(preview_share_text(99.6f, "GRAVEL"), "100% GRAVEL");
}

}  // namespace preview_view
}  // namespace
