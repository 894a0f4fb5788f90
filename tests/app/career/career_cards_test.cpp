// The season and event cards against the fixture save: locks, progress, stars, medals, badges and
// their reuse, the locked look, and how a title is dealt over the two lines of a phone card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/career/career_card_focus.h"
#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "app/shell/td_gui_helper.h"
#include "app/toolkit/colored_circle.h"
#include "app/toolkit/td_circle_progress_view.h"
#include "tests/app/career/career_screen_fixture.h"
#include "tests/support/career_screen_save.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/text_layout.h"

namespace {
namespace career_cards {

bool same_colour(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 0.002f && std::abs(a.g - b.g) < 0.002f && std::abs(a.b - b.b) < 0.002f &&
         std::abs(a.a - b.a) < 0.002f;
}

class CareerCardsTest : public CareerScreenTest {
 protected:
  void SetUp() override {
    CareerScreenTest::SetUp();
    career_screen_fixture_save(TDPlayer::currentPlayer());
    makeScreen().show();
    loop.advance(0.01);
  }

  // The season's events listed (annotated) and an event card showing the event at `item`.
  std::shared_ptr<CareerScreenCell> eventCard(int season, int item) {
    screen->selectSeason(season, nullptr);
    loop.advance(kReload);
    auto card = std::make_shared<CareerScreenCell>(rect_make(0, 0, 200, 260));
    card->setParent(screen);
    card->setEvent(screen->events()[item]);
    return card;
  }
};

TEST_F(CareerCardsTest, ASeasonCardShowsItsLockOrItsCompletionAndItsRankInStars) {
  const struct {
    int season;
    bool unlocked;
    int stars;
  } rows[] = {{0, true, 1}, {1, true, 2}, {2, false, 3}, {3, false, 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.season);
    auto cell = cellAt<CareerScreenSeasonCell>(row.season);
    if (!cell) {
      screen->colView()->scrollToItemAtIndexPath({0, row.season}, ListScrollPosition::Center, false);
      cell = cellAt<CareerScreenSeasonCell>(row.season);
    }
    ASSERT_TRUE(cell);
    const Json& season = TDCareer::career().seasons()[row.season];
    EXPECT_EQ(cell->lock()->isHidden(), row.unlocked);
    EXPECT_EQ(cell->progressView()->isHidden(), !row.unlocked);
    EXPECT_EQ(cell->progressLabel()->isHidden(), !row.unlocked);
    EXPECT_EQ(cell->progressCaption()->text(), "COMPLETED");
    const int percent = static_cast<int>(season["completion"].get<float>() * 100);
    EXPECT_EQ(cell->progressLabel()->text(), std::to_string(percent) + "%");
    EXPECT_EQ(static_cast<int>(cell->stars().size()), row.stars);
    const Color primary = TDGUIHelper::sharedInstance().primaryColorForSeason(row.season);
    EXPECT_TRUE(same_colour(cell->stars().front()->tintColor(), primary));
    EXPECT_TRUE(same_colour(cell->titleLabel()->backgroundColor(), primary));
    EXPECT_EQ(cell->titleLabel()->text(), text_uppercase(season["title"].get<std::string>()));
    // The first star at the right end, each next one further left, all on the bottom edge.
    const Rect card = cell->card()->bounds();
    EXPECT_NEAR(cell->stars().front()->center().y, card.maxY(), 0.01);
    EXPECT_GT(cell->stars().front()->center().x, card.midX());
    if (row.stars > 1) {
      EXPECT_LT(cell->stars()[1]->center().x, cell->stars()[0]->center().x);
    }
  }
  // Rookie and amateur are under way: a fixture with progress shows more than nothing.
  EXPECT_GT(TDCareer::career().seasons()[1]["completion"].get<float>(), 0);
}

TEST_F(CareerCardsTest, AnEventCardShowsItsStateMedalAndBadge) {
  const Color locked_text = colorWithHex(0xB5B3A9);
  const Color locked_back = colorWithHex(0x565341);
  const struct {
    int season, item;
    bool locked;
    const char* medal;  // on the disc ("": none)
    bool disc;
    const char* badge;  // "": none
  } rows[] = {
      {0, 0, false, "race_medal_gold_big", true, ""},    // E1 won
      {0, 1, false, "", false, "NEW"},                   // E2 new
      {0, 2, false, "", false, "IN PROGRESS"},           // E3 in progress
      {0, 3, true, "", true, ""},                        // E4 locked
      {0, 4, true, "", true, ""},                        // E5, the locked championship
      {1, 0, false, "race_medal_silver_big", true, ""},  // E6 second
      {1, 1, false, "", false, ""},                      // E7 driven, no result
      {1, 2, false, "race_medal_bronze_big", true, ""},  // E8 third
      {1, 3, false, "race_medal_author_big", true, ""},  // E9 fourth: the author medal from 3 on
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.season << "/" << row.item);
    auto card = eventCard(row.season, row.item);
    const std::string key = card->event()["event_key"].get<std::string>();
    EXPECT_EQ(card->cover()->isHidden(), !row.locked);
    EXPECT_EQ(card->lock()->isHidden(), !row.locked);
    EXPECT_EQ(card->circle()->isHidden(), !row.disc);
    if (row.locked) {
      EXPECT_TRUE(card->medal()->isHidden());
      EXPECT_EQ(card->sharpBg()->image(), screen->greyImageForEventKey(key));
      EXPECT_TRUE(same_colour(card->titleLabel()->textColor(), locked_text));
      EXPECT_TRUE(same_colour(card->titleLabel()->backgroundColor(), locked_back));
      EXPECT_TRUE(same_colour(card->icon()->backgroundColor(), locked_back));
      EXPECT_TRUE(same_colour(card->lock()->tintColor(), locked_back));
      EXPECT_FLOAT_EQ(card->circle()->alpha(), 0.7f);
    } else {
      EXPECT_FALSE(card->medal()->isHidden());
      EXPECT_EQ(card->sharpBg()->image(), screen->imageForEventKey(key));
      const ThemeColors& colors =
          TDGUIHelper::sharedInstance().colorsForThemeKey(card->event()["theme"].get<std::string>());
      EXPECT_TRUE(same_colour(card->titleLabel()->textColor(), colors.eventUnlockTitleColor));
      EXPECT_TRUE(same_colour(card->titleLabel()->backgroundColor(), colors.eventUnlockKeyColor));
      EXPECT_FLOAT_EQ(card->circle()->alpha(), 1);
    }
    EXPECT_NE(card->sharpBg()->image(), nullptr);
    EXPECT_EQ(card->medal()->image(), *row.medal ? UIImage::imageNamed(row.medal) : nullptr);
    const bool badge = *row.badge != 0;
    EXPECT_EQ(card->newBg() && !card->newBg()->isHidden(), badge);
    if (badge) {
      EXPECT_EQ(card->newLabel()->text(), row.badge);
    }
    EXPECT_EQ(card->carLabel()->text(), card->event()["car_class_allowed"].get<std::string>());
  }
}

TEST_F(CareerCardsTest, AReusedCardTakesTheBadgeGeometryOfItsNewState) {
  auto card = eventCard(0, 1);  // NEW
  EXPECT_EQ(card->newBg()->frame(), rect_make(-3, -3, 69, 42));
  EXPECT_EQ(card->newLabel()->bounds().size, (Size{50, 13}));
  EXPECT_EQ(card->newLabel()->center(), (Point{21, 16}));
  card->prepareForReuse();
  card->setEvent(screen->events()[2]);  // IN PROGRESS
  EXPECT_EQ(card->newLabel()->text(), "IN PROGRESS");
  EXPECT_EQ(card->newBg()->frame(), rect_make(-5, -4, 104, 63));
  EXPECT_EQ(card->newLabel()->bounds().size, (Size{75, 20}));
  EXPECT_EQ(card->newLabel()->center(), (Point{35, 25}));
  EXPECT_NEAR(card->newLabel()->transform().b, std::sin(-0.5236f), 1e-4);
  // And back to a card with no badge: hidden, the disc shown with its medal.
  card->setEvent(screen->events()[0]);
  EXPECT_TRUE(card->newBg()->isHidden());
  EXPECT_FALSE(card->circle()->isHidden());
}

TEST_F(CareerCardsTest, TheTypeIconFollowsTheEventType) {
  auto card = eventCard(0, 0);
  const struct {
    const char* type;
    const char* icon;
  } rows[] = {{"R", "event_icon_cup"},
              {"CH", "event_icon_crown"},
              {"TT", "event_icon_clock"},
              {"D", "event_icon_flag2"},
              {"X", "event_icon_flag2"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    Json event = screen->events()[0];
    event["type"] = row.type;
    card->setEvent(event);
    std::shared_ptr<UIImage> icon = card->iconForEventType();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), UIImage::imageNamed(row.icon)->size());
    EXPECT_EQ(icon->renderingMode(), ImageRenderingMode::Template);
  }
}

TEST_F(CareerCardsTest, AHighlightedCardGrowsToFullSizeAndLeansTowardThePointer) {
  auto card = eventCard(0, 0);
  EXPECT_FLOAT_EQ(card->card()->transform().a, 0.885f);
  card->setHighlighted(true);
  loop.advance(0.41);
  EXPECT_FLOAT_EQ(card->card()->presentation().transform.a, 1);
  EXPECT_NEAR(card->sharpBg()->presentation().transform.a, 1.04f, 1e-4);
  EXPECT_FLOAT_EQ(card->card()->perspective(), -0.001f);
  const Point rest = card->card()->center();
  const Rect bounds = card->card()->bounds();
  // At the right edge and the bottom: the full lean and shift; at the middle none.
  card->tiltToward({bounds.maxX(), bounds.maxY()});
  EXPECT_NEAR(card->card()->rotationY(), -0.0628f, 1e-5);
  EXPECT_NEAR(card->card()->rotationX(), 0.0393f, 1e-5);
  EXPECT_NEAR(card->card()->center().x, rest.x + 5, 1e-4);
  EXPECT_NEAR(card->card()->center().y, rest.y + 5, 1e-4);
  card->tiltToward({bounds.minX() - 100, bounds.midY()});
  EXPECT_NEAR(card->card()->rotationY(), 0.0628f, 1e-5);
  EXPECT_NEAR(card->card()->rotationX(), 0, 1e-5);
  EXPECT_NEAR(card->card()->center().x, rest.x - 5, 1e-4);
  card->setHighlighted(false);
  loop.advance(0.41);
  EXPECT_EQ(card->card()->rotationY(), 0);
  EXPECT_EQ(card->card()->center(), rest);
  EXPECT_FLOAT_EQ(card->card()->presentation().transform.a, 0.885f);
  // Not highlighted, the pointer does nothing.
  card->tiltToward({bounds.maxX(), bounds.maxY()});
  EXPECT_EQ(card->card()->rotationY(), 0);
}

TEST_F(CareerCardsTest, FocusHighlightsACardAndAPressOpensIt) {
  screen->selectSeason(0, nullptr);
  loop.advance(kReload);
  auto card = cellAt<CareerScreenCell>(0);
  ASSERT_TRUE(card);
  card->focus()->setFocused(true);
  EXPECT_TRUE(card->isHighlighted());
  card->focus()->performPrimaryAction();
  EXPECT_EQ(shell().count("showEventDetail"), 1);
  EXPECT_EQ(shell().lastArgument("showEventDetail")["event_key"], "E1");
  card->focus()->setFocused(false);
  EXPECT_FALSE(card->isHighlighted());
}

// The title's lines, measured in a card's title font.
class CareerTitleLinesTest : public CareerScreenTest {
 protected:
  UIFont font = UIFont::fontWithName("EtelkaText-Bold", 18);
  float width(const std::string& text) const { return text_size(text, font).width; }
};

TEST_F(CareerTitleLinesTest, ATitleIsDealtOverTwoLinesByItsWords) {
  const float rally = width("RALLY CAR TROPHY");
  const struct {
    const char* title;
    float limit;
    CareerTitleLines lines;
  } rows[] = {
      // Exactly at the limit: one line, as it stands.
      {"RALLY CAR TROPHY", rally, {"RALLY CAR TROPHY", ""}},
      // Longer: the words in order, each line starting with a space.
      {"RALLY CAR TROPHY", rally - 1, {" RALLY CAR", " TROPHY"}},
      // A short word after a long one still joins the first line.
      {"BLIZZARD SUPERLONGWORDRALLY X", width(" BLIZZARD X") + 1, {" BLIZZARD X", " SUPERLONGWORDRALLY"}},
      // One word wider than the limit: the first line stays empty.
      {"SUPERCALIFRAGILISTIC", width("SUPER"), {"", " SUPERCALIFRAGILISTIC"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    EXPECT_EQ(career_title_lines(row.title, font, row.limit), row.lines);
  }
}

}  // namespace career_cards
}  // namespace
