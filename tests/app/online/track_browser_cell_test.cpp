// The track card: theme, stars, length, place, roads and badge read from a track's info, and a reused
// card that keeps nothing of its last track.
#include "app/online/track_browser_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/shell/td_gui_helper.h"
#include "app/shell/theme_colors.h"
#include "app/toolkit/preview_view.h"
#include "tests/app/online/track_browser_fixture.h"
#include "ui/image_view.h"

namespace {
namespace track_card_tests {

// Fills track cards from hand-built track infos and compares their views with what each info
// should give. The first two tests pass one cell through many tracks, calling prepareForReuse()
// before setTrack(), so anything left from the track before shows up as a mismatch. makeScreen()
// comes before a cell is made. The roads from road_points() are enough for a preview but yield no
// length; the length test brings its own road for that.
Json road_points() { return {{"points", {{0, 0}, {400, 0}, {400, 400}}}}; }

// Compares tints, so it tells lit stars from the rest only if the colour passed is the ink of the
// theme the card shows.
int lit_stars(const TrackBrowserCell& cell, const Color& lit) {
  int count = 0;
  for (const auto& star : cell.rating()->subviews()) count += star->tintColor() == lit;
  return count;
}

TEST_F(TrackBrowserTest, ACardShowsWhatItsTrackInfoHolds) {
  TDGUIHelper& gui = TDGUIHelper::sharedInstance();
  struct Case {
    const char* name;
    // The rows vary the form as well as the value: the theme comes as text or number, the length
    // as number or text, and the roads as an object, an array or JSON text.
    Json track;
    int theme;     // whose colours and picture
    // A rating of 0 or none makes no star views at all; any other here makes five. A rating of 7
    // lights just those five.
    size_t stars;  // star views
    int lit;       // of them in the theme colour
    // Metres become kilometres with one decimal: 1234 gives "1.2km", and the text "2460" gives
    // "2.5km".
    std::string length;
    std::string location;
    // An unknown country such as ZZ still appears in the location text but has no flag.
    bool flag;
    bool preview;
    std::string previewTheme;  // when shown
    // Only a track marked as visited loses the badge; an info without the field counts as new.
    bool badge;
  };
  const Json roads = Json::array({road_points(), road_points()});
  // JSON allows leading spaces, so the text would still parse. At the cap plus three characters it
  // is refused for its size.
  const std::string tooLong = std::string(kTrackInfoRoadTextCap + 1, ' ') + "{}";
  // clang-format off
  const Case cases[] = {
      {"winter by text, three stars",
       {{"id", 1}, {"title", "A"}, {"theme", "theme2"}, {"rating", 3}, {"length", 1234}, {"city", "Oslo"},
        {"country", "no"}, {"road_data", road_points()}, {"visited", false}},
       2, 5, 3, "1.2km", "OSLO, NO", true, true, "theme2", true},
      {"winter by number, road as text",
       {{"id", 2}, {"theme", 2}, {"rating", 7}, {"road_data", road_points().dump()}, {"visited", true}},
       2, 5, 5, "", "", false, true, "theme2", false},
      {"unknown theme text, no stars, unknown country",
       {{"id", 3}, {"theme", "theme7"}, {"rating", 0}, {"length", "2460"}, {"city", "Nowhere"}, {"country", "ZZ"}},
       1, 0, 0, "2.5km", "NOWHERE, ZZ", false, false, "", true},
      {"outback, array of roads", {{"id", 4}, {"theme", 3}, {"road_data", roads}},
       3, 0, 0, "", "", false, true, "theme3", true},
      {"road text that is not roads", {{"id", 5}, {"theme", 1}, {"road_data", "[1"}},
       1, 0, 0, "", "", false, false, "", true},
      {"road text over the size cap", {{"id", 6}, {"theme", 1}, {"road_data", tooLong}},
       1, 0, 0, "", "", false, false, "", true},
  };
  // clang-format on
  makeScreen();
  TrackBrowserCell cell;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One card for every track, as a list reuses it.
    cell.prepareForReuse();
    cell.setTrack(c.track, index);
    const ThemeColors& colors = gui.colorsForTheme(c.theme);
    // The index counts from 0 and the card shows it from 1.
    EXPECT_EQ(cell.numberLabel()->text(), std::to_string(index + 1));
    EXPECT_EQ(cell.backgroundName(), c.theme == 2   ? "track_cell_bg_winter"
                                     : c.theme == 3 ? "track_cell_bg_outback"
                                                    : "track_cell_bg_forest");
    EXPECT_TRUE(cell.bg()->image());
    EXPECT_EQ(cell.titleLabel()->backgroundColor(), colors.titleBgColor);
    EXPECT_EQ(cell.titleLabel()->textColor(), colors.titleTextColor);
    EXPECT_EQ(cell.lengthLabel()->textColor(), track_card_ink(c.theme));
    EXPECT_EQ(cell.rating()->subviews().size(), c.stars);
    EXPECT_EQ(lit_stars(cell, track_card_ink(c.theme)), c.lit);
    EXPECT_EQ(cell.lengthLabel()->text(), c.length);
    EXPECT_EQ(cell.locationLabel()->text(), c.location);
    EXPECT_EQ(cell.flag()->image() != nullptr, c.flag);
    EXPECT_EQ(cell.previewView()->isHidden(), !c.preview);
    if (c.preview) {
      EXPECT_EQ(cell.previewView()->reqTheme(), c.previewTheme);
    }
    EXPECT_EQ(cell.newBg()->isHidden(), !c.badge);
    EXPECT_EQ(cell.newLabel()->isHidden(), !c.badge);
    // setTrack() leaves the details empty even when there is a preview; they are filled when the
    // preview reports its surfaces.
    EXPECT_EQ(cell.detailsLabel()->text(), "");
    ++index;
  }
  // Checked on the last row, which has no title. The first row's "A" would still be here if the
  // card kept old text.
  EXPECT_EQ(cell.titleLabel()->text(), "") << "a missing title leaves its tab empty";
  EXPECT_EQ(cell.newLabel()->text(), "NEW");
}

TEST_F(TrackBrowserTest, ALengthThatIsNoneShowsNoFigureUntilTheRoadsMeasureIt) {
  // A straight road of 1.5 km from its start to its finish.
  const Json road = {{"pts", {{0, 0}, {1500, 0}}}, {"start", 0}, {"finish", 1}};
  // None of these is a usable length: too large, not a number, negative, zero, null, or text that
  // gives no usable figure.
  const Json lengths[] = {1e30, 1.7e308, std::nan(""), "NaN", -1200, 0, "1e30", Json(), "far"};
  makeScreen();
  TrackBrowserCell cell;
  for (const Json& length : lengths) {
    // NaN has no JSON form and is dumped as null, so its trace reads the same as that of the empty
    // value.
    SCOPED_TRACE(length.dump());
    Json track = {{"id", 1}, {"theme", 3}, {"length", length}};
    cell.prepareForReuse();
    cell.setTrack(track, 0);
    // This check has to come before the roads are added, since they would supply a figure.
    EXPECT_EQ(cell.lengthLabel()->text(), "") << "no roads to measure";
    track["road_data"] = road;
    cell.prepareForReuse();
    cell.setTrack(track, 0);
    EXPECT_EQ(cell.lengthLabel()->text(), "1.5km") << "measured from the roads";
    // The same road again as JSON text, which has to be parsed before it can be measured.
    track["road_data"] = road.dump();
    cell.prepareForReuse();
    cell.setTrack(track, 0);
    EXPECT_EQ(cell.lengthLabel()->text(), "1.5km") << "measured from the roads' text";
  }
  // A listed length that is one wins over the roads'.
  cell.setTrack({{"id", 2}, {"theme", 3}, {"length", 2460}, {"road_data", road}}, 0);
  // 2460 metres round to 2.5km, while the road alone would have given 1.5km, so the two sources
  // cannot be confused.
  EXPECT_EQ(cell.lengthLabel()->text(), "2.5km");
}

TEST_F(TrackBrowserTest, TheSurfaceSharesOfThePreviewAreJoinedInItsOrder) {
  makeScreen();
  TrackBrowserCell cell;
  cell.setTrack({{"id", 1}, {"theme", 1}, {"road_data", road_points()}}, 0);
  // Calls the preview's report directly, so the test does not depend on when a preview would send
  // it.
  cell.previewViewAddMaterials({"62% GRAVEL", "38% ASPHALT"});
  EXPECT_EQ(cell.detailsLabel()->text(), "62% GRAVEL / 38% ASPHALT");
  // There is no prepareForReuse() here: setTrack() by itself has to clear the shares of the track
  // before.
  cell.setTrack({{"id", 2}, {"theme", 1}}, 1);
  EXPECT_EQ(cell.detailsLabel()->text(), "");
}

TEST_F(TrackBrowserTabletTest, ATabletCardIsLaidOutInTheTabletScale) {
  makeScreen();
  TrackBrowserCell cell;
  cell.setTrack({{"id", 1}, {"title", "Long Way Round"}, {"theme", 2}, {"rating", 2}}, 0);
  // The expected values below are card measures multiplied by this factor, so a card laid out at
  // another scale fails.
  const float p = TorvandaController::ipad_scale();
  EXPECT_FLOAT_EQ(cell.v()->bounds().size.width, 420 * p);
  EXPECT_FLOAT_EQ(cell.titleLabel()->frame().origin.x, 30 * p);
  // at(1) is the second star. It throws if the rating made too few views, where plain indexing
  // would read past the end.
  EXPECT_FLOAT_EQ(cell.rating()->subviews().at(1)->frame().origin.x, 34 * p);
  EXPECT_FLOAT_EQ(cell.previewView()->frame().size.height, 270 * p);
}

}  // namespace track_card_tests
}  // namespace
