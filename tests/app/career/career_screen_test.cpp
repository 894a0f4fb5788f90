// The career screen as the player meets it: where it opens, what it announces, the championship
// sweep, taps and back on both levels, and what it writes into the career's events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/player/td_career.h"
#include "app/player/td_player.h"
#include "tests/app/career/career_screen_fixture.h"
#include "tests/support/career_screen_save.h"
#include "ui/list_view.h"

namespace {
namespace career_screen {

TEST_F(CareerScreenTest, ATappedSeasonFadesItsEventsInAtItsLastUnlockedEvent) {
  career_screen_fixture_save(TDPlayer::currentPlayer());
  makeScreen().show();
  loop.advance(0.01);
  EXPECT_EQ(screen->colView()->alpha(), 1);
  EXPECT_EQ(screen->selected_season_index(), -1);
  tapItem(1);
  EXPECT_EQ(screen->selected_season_index(), 1);
  EXPECT_FALSE(screen->ui_enabled());
  loop.advance(kReload);
  EXPECT_TRUE(screen->ui_enabled());
  EXPECT_EQ(screen->colView()->presentation().alpha, 1);
  EXPECT_EQ(screen->show_item_index(), 3);
  EXPECT_EQ(centredItem(), 3);
}

}  // namespace career_screen
}  // namespace
