// The detail screen of an own track in each theme and the track type dialog, as drawn on a phone and
// a tablet.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/editor/editor_detail_screen.h"
#include "app/editor/track_type_alert.h"
#include "app/player/database.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/theme_colors.h"
#include "app/toolkit/td_blurred_button.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/editor/browser_pictures.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace editor_detail_pictures {

using namespace browser_pictures;

bool bluish(const UIImage::Pixel& p) { return p.b > p.r + 30 && p.b > 120; }
uint32_t hex_of(const Color& c) {
  const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
  return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

// The mean colour of an area of the picture.
UIImage::Pixel mean_of(const UIImage& image, Rect area) {
  area = clipped(image, area);
  UIImage::Pixel sum{0, 0, 0, 0};
  int count = 0;
  for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
    for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
      const UIImage::Pixel p = image.pixelAt(x, y);
      sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
      ++count;
    }
  }
  if (count == 0) return sum;
  return {sum.r / count, sum.g / count, sum.b / count, sum.a / count};
}

int lines_of(const std::string& text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Detail screens over a grey root view, on tracks of the local store with the bent road.
class DetailPicturesTest : public BrowserPicturesFixture<EditorDetailScreen> {
 protected:
  EditorDetailScreen& open(const char* theme) {
    const Json document = {{"theme", theme}, {"area", {2, 2}}, {"road", Json::array({bent_road()})}};
    const int id =
        static_cast<int>(Database::sharedDatabase().insertConstructionTrack({{"title", "Pine Ridge"},
                                                                             {"data", document.dump()},
                                                                             {"city", "Brno"},
                                                                             {"country", "cz"},
                                                                             {"type", 1},
                                                                             {"length", 1830.0}}));
    screen = std::make_shared<EditorDetailScreen>(Json{{"id", id}, {"theme", theme}});
    root->addSubview(screen);
    screen->show();
    loop.advance(0.31);
    return *screen;
  }
};

TEST_P(DetailPicturesTest, TheScreenShowsFieldsDataOutlineAndToolbarInEachThemesLook) {
  const struct {
    const char* theme;
    int colors;
    PixelTest background;
  } rows[] = {
      {"theme1", 1, [](const UIImage::Pixel& p) { return p.g > p.r && p.g > p.b + 15; }},
      {"theme2", 2, [](const UIImage::Pixel& p) { return p.b > p.r + 15; }},
      {"theme3", 3, [](const UIImage::Pixel& p) { return p.r > p.b + 40; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.theme);
    open(row.theme);
    const ThemeColors& colors = TDGUIHelper::sharedInstance().colorsForTheme(row.colors);
    const PixelTest plate = [&colors](const UIImage::Pixel& p) {
      return near(p, hex_of(colors.rallyBgColor), 12);
    };
    const PixelTest text = [&colors](const UIImage::Pixel& p) {
      return near(p, hex_of(colors.rallyTextColor), 40);
    };
    // The data label takes the shares the first drawing pass reports.
    draw(*root, "editor_detail_first_pass");
    std::shared_ptr<UIImage> image = draw(*root, std::string("editor_detail_") + row.theme);
    ASSERT_TRUE(image);
    // The theme's background below the data label, where nothing else is drawn.
    const Rect data = pixelsOf(*screen->dataLabel());
    const Rect free = rect_make(data.minX(), data.maxY() + 5, data.size.width, 20);
    EXPECT_TRUE(row.background(mean_of(*image, free)));
    // Caption plates in the theme's colours.
    for (const auto& caption : screen->captions()) {
      EXPECT_GT(coverage(*image, pixelsOf(*caption), plate), 0.5f);
      EXPECT_GT(ink(*image, pixelsOf(*caption), text).count, 20);
    }
    // The fields darker than the background, with white text.
    for (const auto& field : {screen->titleInput(), screen->locationInput(), screen->typeInput()}) {
      const Rect area = pixelsOf(*field);
      EXPECT_GT(
          coverage(*image, inset(area, 4), [](const UIImage::Pixel& p) { return p.r + p.g + p.b < 330; }),
          0.5f);
      EXPECT_GT(ink(*image, area, light).count, 20);
    }
    // The length and one share a line, in the theme's text colour on the dark label.
    EXPECT_GE(lines_of(screen->dataLabel()->text()), 2) << screen->dataLabel()->text();
    const Rect label = pixelsOf(*screen->dataLabel());
    EXPECT_GT(ink(*image, label, text).count, 60);
    EXPECT_GT(
        ink(*image, rect_make(label.minX(), label.midY(), label.size.width, label.size.height / 2), text)
            .count,
        20)
        << "the shares below the length";
    // The outline in the theme's title text colour.
    const uint32_t line = hex_of(colors.titleTextColor);
    EXPECT_GT(ink(*image, clipped(*image, pixelsOf(*screen->previewView())),
                  [line](const UIImage::Pixel& p) { return near(p, line, 25); })
                  .count,
              100);
    // The toolbar on the bottom edge: BUILD blue, the trash icon and the titles white.
    EXPECT_FLOAT_EQ(screen->toolbar()->frame().maxY(), h());
    EXPECT_GT(coverage(*image, pixelsOf(*screen->editButton()), bluish), 0.3f);
    EXPECT_GT(ink(*image, pixelsOf(*screen->trashButton()), light).count, 40);
    EXPECT_GT(ink(*image, pixelsOf(*screen->publishButton()), light).count, 40);
    screen->removeFromSuperview();
  }
}

TEST_P(DetailPicturesTest, ShownAgainTheDataLabelListsEachShareOnce) {
  open("theme3");
  draw(*root, "editor_detail_first");
  const std::string first = screen->dataLabel()->text();
  EXPECT_GE(lines_of(first), 2) << first;
  draw(*root, "editor_detail_second");
  EXPECT_EQ(screen->dataLabel()->text(), first);
  screen->show();
  draw(*root, "editor_detail_again");
  EXPECT_EQ(screen->dataLabel()->text(), first);
  EXPECT_EQ(first.rfind("1.8km", 0), 0u) << first;
}

TEST_P(DetailPicturesTest, TheTypeDialogMarksTheCurrentTypeOverTheDirt) {
  open("theme1");
  screen->showTypeAlert();
  loop.advance(TDAlert::kAnimationSeconds + 0.01);
  std::shared_ptr<TrackTypeAlert> alert = screen->typeAlert();
  ASSERT_TRUE(alert);
  std::shared_ptr<UIImage> image = draw(*root, "track_type_alert");
  ASSERT_TRUE(image);
  EXPECT_GT(ink(*image, pixelsOf(*alert->captionLabel()), light).count, 100);
  const auto& buttons = alert->typeButtons();
  for (int i = 0; i < TrackTypeAlert::kTypeCount; ++i) {
    SCOPED_TRACE(i);
    const Rect area = pixelsOf(*buttons[static_cast<size_t>(i)]);
    // The current type (1) on blue titled dark, the others dark titled white.
    EXPECT_EQ(coverage(*image, inset(area, 3), bluish) > 0.5f, i == 1);
    EXPECT_GT(ink(*image, area, i == 1 ? dark : light).count, 20);
  }
  // CLOSE at the bottom, the buttons between caption and CLOSE without touching.
  EXPECT_GT(ink(*image, alert->closeButton()->frame(), light).count, 20);
  EXPECT_LT(buttons[3]->frame().maxY(), alert->closeButton()->frame().minY());
  EXPECT_LT(alert->captionLabel()->frame().maxY(), buttons[0]->frame().minY());
}

INSTANTIATE_TEST_SUITE_P(Devices, DetailPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace editor_detail_pictures
}  // namespace
