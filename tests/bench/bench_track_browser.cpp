// The track browser with 500 featured tracks: each repetition shows the kept list again (every track
// filtered against the blocked list and marked from its local record), lets the fades end and then
// scrolls the card row from its first card to its last, a card's width at a time, each step laying
// out the cards coming into sight.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/online/track_browser_screen.h"
#include "app/player/database.h"
#include "app/player/td_player.h"
#include "app/shell/app_shell.h"
#include "app/shell/torvanda_controller.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/fake_app_shell.h"
#include "tests/support/player_world.h"
#include "tests/support/recording_settings.h"
#include "ui/list_view.h"
#include "ui/ui_run_loop.h"

namespace {

constexpr int kTracks = 500;

Json featured_track(int n) {
  Json points = Json::array();
  for (int i = 0; i < 40; ++i) points.push_back({400 * (i % 8) + n % 50, 300 * (i / 8)});
  return {{"id", n},
          {"title", "Track " + std::to_string(n)},
          {"author", "Ann"},
          {"city", "Oslo"},
          {"country", "NO"},
          {"length", 1000 + n},
          {"theme", 1 + n % 3},
          {"rating", n % 6},
          {"road_data", Json::array({{{"points", points}}}).dump()}};
}

void BM_TrackBrowserShowsAndScrollsFiveHundredTracks(benchmark::State& state) {
  RunLoop loop;
  loop.useManualClock(100.0);
  ui_set_run_loop(&loop);
  {
    PlayerWorld world(loop);
    world.makePlayer();
    RecordingSettings settings(loop);
    std::shared_ptr<TorvandaController> controller =
        TorvandaController::create(world.shellServices(settings));
    AppShell::setSharedInstance(world.shell);
    Json featured = Json::array();
    for (int n = 0; n < kTracks; ++n) featured.push_back(featured_track(n));
    world.shell->featured = featured.dump();
    for (int n = 0; n < kTracks; n += 7)
      Database::sharedDatabase().setRecordOnTrack(std::to_string(n), 5000, "", 1, false);
    for (int n = 0; n < kTracks; n += 50) TDPlayer::currentPlayer().blockTrackId(std::to_string(n));
    auto screen =
        std::make_shared<TrackBrowserScreen>(rect_make(0, 0, static_cast<float>(TorvandaController::w()),
                                                       static_cast<float>(TorvandaController::h())),
                                             world.center);
    screen->show();
    loop.advance(0.6);
    ListView& row = *screen->colView();
    for (auto _ : state) {
      screen->hide();
      screen->show();
      loop.advance(0.6);
      const float step = row.itemSize().width;
      for (float x = row.minContentOffset().x; x <= row.maxContentOffset().x; x += step) {
        row.setContentOffset({x, row.contentOffset().y});
        row.layoutIfNeeded();
      }
      benchmark::DoNotOptimize(row.contentOffset());
    }
    state.counters["cards"] = static_cast<double>(screen->filteredTracks()->size());
    screen.reset();
    controller.reset();
  }
  ui_set_run_loop(nullptr);
}
BENCHMARK(BM_TrackBrowserShowsAndScrollsFiveHundredTracks)->Apply(bench_time_each_call)->Repetitions(10);

}  // namespace
