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
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_root.h"
#include "tests/support/fake_app_shell.h"
#include "ui/list_view.h"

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
  BenchRoot root;
  Json featured = Json::array();
  for (int n = 0; n < kTracks; ++n) featured.push_back(featured_track(n));
  root.world.shell->featured = featured.dump();
  for (int n = 0; n < kTracks; n += 7) {
    Database::sharedDatabase().setRecordOnTrack(std::to_string(n), 5000, "", 1, false);
  }
  for (int n = 0; n < kTracks; n += 50) TDPlayer::currentPlayer().blockTrackId(std::to_string(n));
  auto screen = std::make_shared<TrackBrowserScreen>(BenchRoot::screenFrame(), root.world.center);
  screen->show();
  root.loop.advance(0.6);
  ListView& row = *screen->colView();
  for (auto _ : state) {
    screen->hide();
    screen->show();
    root.loop.advance(0.6);
    const float step = row.itemSize().width;
    for (float x = row.minContentOffset().x; x <= row.maxContentOffset().x; x += step) {
      row.setContentOffset({x, row.contentOffset().y});
      row.layoutIfNeeded();
    }
    benchmark::DoNotOptimize(row.contentOffset());
  }
  state.counters["cards"] = static_cast<double>(screen->filteredTracks()->size());
}
BENCHMARK(BM_TrackBrowserShowsAndScrollsFiveHundredTracks)->Apply(bench_time_each_call)->Repetitions(10);

}  // namespace
