// The detail screen of a published track as drawn on a phone and a tablet: the facts, the best time
// and the outline over the outback picture with the toolbar in, and the loader panel rising while the
// toolbar is away.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/online/track_detail_button.h"
#include "app/online/track_detail_screen.h"
#include "app/player/database.h"
#include "app/toolkit/preview_view.h"
#include "app/toolkit/td_padded_label.h"
#include "app/toolkit/td_zooming_button.h"
#include "tests/app/editor/browser_pictures.h"
#include "ui/image_view.h"
#include "ui/label.h"

namespace {
namespace track_detail_pictures {

using namespace browser_pictures;

// The outback palette: gold title tab and texts, dark brown title and outline.
bool gold(const UIImage::Pixel& p) { return near(p, 0xF3C769, 40); }
bool brown(const UIImage::Pixel& p) { return near(p, 0x372C23, 40); }
bool blue(const UIImage::Pixel& p) { return p.b > p.r + 40 && p.b > 120; }
bool lit(const UIImage::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// Black at half opacity over the outback picture.
bool shaded(const UIImage::Pixel& p) { return p.r < 130 && p.g < 90; }

class TrackDetailPicturesTest : public BrowserPicturesFixture<TrackDetailScreen> {
 protected:
  void open(const Json& track) {
    screen = std::make_shared<TrackDetailScreen>(track);
    root->addSubview(screen);
    screen->show();
  }
  static Json outbackTrack() {
    return {{"id", 77},
            {"title", "Red Dust Loop"},
            {"author", "Ann"},
            {"city", "Alice Springs"},
            {"country", "AU"},
            {"length", 2400},
            {"theme", 3},
            {"rating", 3},
            {"road_data", Json::array({bent_road()}).dump()}};
  }
};

TEST_P(TrackDetailPicturesTest, TheDetailShowsItsFactsBestTimeAndOutlineOverItsTheme) {
  Database& database = Database::sharedDatabase();
  database.insertCachedTrackWithId("77", "{\"track_data\": {}}", "Ann", "Red Dust Loop");
  database.setRecordOnTrack("77", 6543, "{}", 1, true);
  open(outbackTrack());
  loop.advance(TrackDetailScreen::kSlideSeconds + 0.05);
  ASSERT_TRUE(screen->pbView());
  std::shared_ptr<UIImage> first = draw(*root, "track_detail_first_pass");
  // The outline reports its surfaces while it draws; the next picture lists them under the length.
  EXPECT_EQ(screen->detailsLabel()->text(), "2.4 km\n100% ASPHALT");
  std::shared_ptr<UIImage> image = draw(*root, "track_detail");
  ASSERT_TRUE(image);

  // The outback picture behind everything, left of the outline and above the toolbar.
  const Rect open = pixelsOf(*screen->pbView());
  EXPECT_GT(coverage(*image, rect_make(open.origin.x, open.maxY() + 3, open.size.width, 8), orange), 0.6f);
  // The title and author tabs: gold plates with dark text; the place and details in gold on black.
  EXPECT_GT(coverage(*image, pixelsOf(*screen->titleLabel()), gold), 0.5f);
  EXPECT_GT(ink(*image, pixelsOf(*screen->titleLabel()), brown).count, 60);
  EXPECT_GT(ink(*image, pixelsOf(*screen->authorLabel()), brown).count, 30);
  EXPECT_GT(ink(*image, pixelsOf(*screen->locationLabel()), gold).count, 30);
  EXPECT_GT(ink(*image, pixelsOf(*screen->flag()), [](const UIImage::Pixel& p) { return !orange(p); }).count,
            100)
      << "the flag";
  const Rect details = pixelsOf(*screen->detailsLabel());
  EXPECT_GT(ink(*image, details, gold).count, ink(*first, details, gold).count + 20) << "the shares' line";
  // The best time in gold on its dark strip.
  EXPECT_GT(ink(*image, pixelsOf(*screen->pbLabel()), gold).count, 30);
  EXPECT_GT(ink(*image, pixelsOf(*screen->pbView()), shaded).count,
            static_cast<int>(0.3f * open.size.width * open.size.height));
  // The outline in the title's dark brown with its white start and finish.
  const Rect preview = pixelsOf(*screen->previewView());
  EXPECT_GT(ink(*image, preview, brown).count, 150);
  EXPECT_GT(ink(*image, preview, lit).count, 20);
  // The toolbar in at the bottom: dark bar, three lit stars of five, START NOW in blue.
  const Rect bar = pixelsOf(*screen->toolbar());
  EXPECT_NEAR(bar.maxY(), static_cast<float>(image->pixelHeight()), 1);
  EXPECT_GT(coverage(*image, pixelsOf(*screen->leaderboardButton()), dark), 0.5f);
  std::vector<std::shared_ptr<View>> stars;
  for (const auto& view : screen->ratingButton()->subviews()) {
    if (view != screen->ratingButton()->imageView() && std::dynamic_pointer_cast<ImageView>(view))
      stars.push_back(view);
  }
  ASSERT_EQ(stars.size(), 5u);
  for (size_t i = 0; i < stars.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ink(*image, pixelsOf(*stars[i]), lit).count > 5, i < 3);
  }
  EXPECT_GT(coverage(*image, pixelsOf(*screen->startButton()), blue), 0.3f);
  EXPECT_GT(ink(*image, pixelsOf(*screen->startButton()),
                [](const UIImage::Pixel& p) { return p.r < 90 && p.g < 90 && p.b < 120; })
                .count,
            40)
      << "its dark title";
}

TEST_P(TrackDetailPicturesTest, TheLoaderPanelRisesAboveTheBottomEdgeWhileTheToolbarIsAway) {
  Database::sharedDatabase().insertCachedTrackWithId("77", "{\"track_data\": {}}", "Ann", "Red Dust Loop");
  open(outbackTrack());
  screen->hideToolbar();
  screen->showLoader();
  loop.advance(TrackDetailScreen::kSlideSeconds + 0.05);
  std::shared_ptr<UIImage> image = draw(*root, "track_detail_loader");
  ASSERT_TRUE(image);
  ASSERT_TRUE(screen->loaderView());
  const Rect panel = pixelsOf(*screen->loaderView());
  EXPECT_NEAR(panel.maxY(),
              static_cast<float>(image->pixelHeight()) - 30 * TorvandaController::iphone_scale(), 1);
  // The caption in white on the dark rounded panel, the spinner at its left end.
  const Rect caption = rect_make(panel.origin.x + panel.size.width * 0.2f, panel.origin.y,
                                 panel.size.width * 0.8f, panel.size.height);
  EXPECT_GT(ink(*image, caption, lit).count, 60);
  EXPECT_GT(ink(*image, caption, shaded).count,
            static_cast<int>(0.3f * caption.size.width * caption.size.height));
  EXPECT_GT(ink(*image, rect_make(panel.origin.x, panel.origin.y, panel.size.height, panel.size.height),
                [](const UIImage::Pixel& p) { return !orange(p); })
                .count,
            40)
      << "the spinner";
  // No toolbar: the picture runs to the bottom edge.
  const float height = static_cast<float>(image->pixelHeight());
  EXPECT_GT(coverage(*image, rect_make(panel.maxX() + 10, height - 12, 100, 10),
                     [](const UIImage::Pixel& p) { return p.r > p.g && p.g > p.b && p.r > 50; }),
            0.8f);
}

INSTANTIATE_TEST_SUITE_P(Devices, TrackDetailPicturesTest, testing::Values("iPhone8,1", "iPad6,3"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).rfind("iPad", 0) == 0 ? "tablet" : "phone";
                         });

}  // namespace track_detail_pictures
}  // namespace
