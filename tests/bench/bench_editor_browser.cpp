// The own-track browser showing the tracks under construction: every show reads the list again
// (each row's document parsed for its theme and roads) and lays out the cards in sight. 200 own
// tracks, each with a 40-point road. Each repetition times one show.
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/editor/editor_browser_screen.h"
#include "app/player/database.h"
#include "tests/support/bench_each_call.h"
#include "tests/support/bench_root.h"

namespace {

constexpr int kTracks = 200;

Json own_track_document(int n) {
  Json points = Json::array();
  for (int i = 0; i < 40; ++i) points.push_back({400 * (i % 8) + n % 50, 300 * (i / 8)});
  return {{"theme", n % 3 == 0 ? "theme2" : "theme1"}, {"area", {4, 3}}, {"road", {{{"points", points}}}}};
}

void BM_EditorBrowserShowsTwoHundredOwnTracks(benchmark::State& state) {
  BenchRoot root;
  for (int n = 0; n < kTracks; ++n) {
    Database::sharedDatabase().insertConstructionTrack(
        {{"title", "Track " + std::to_string(n)}, {"data", own_track_document(n).dump()}});
  }
  auto screen = std::make_shared<EditorBrowserScreen>(BenchRoot::screenFrame(), root.world.center);
  screen->show();
  screen->setListType(kOwnTrackListConstruction);
  for (auto _ : state) {
    screen->hide();
    screen->show();
    screen->colView()->layoutIfNeeded();
    benchmark::DoNotOptimize(screen->constructionTracks().size());
  }
  state.counters["tracks"] = static_cast<double>(screen->constructionTracks().size());
}
BENCHMARK(BM_EditorBrowserShowsTwoHundredOwnTracks)->Apply(bench_time_each_call)->Repetitions(20);

}  // namespace
