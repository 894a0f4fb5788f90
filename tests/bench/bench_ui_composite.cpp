#include <benchmark/benchmark.h>

#include <numbers>

#include "common/gfx/gfx_state.h"
#include "common/gfx/shader_programs.h"
#include "platform/foundation/run_loop.h"
#include "platform/gl/gl_context.h"
#include "tests/support/bench_gl.h"
#include "ui/shape_view.h"
#include "ui/ui_run_loop.h"
#include "ui/view_compositor.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The headless context at 1280 x 720 with the engine's programs, made once.
bool prepare_context() {
  static GlContext* context = [] { return bench_create_gl_context(kWidth, kHeight); }();
  if (!context) return false;
  gl_drawable_bind(*gl_context_drawable(context));
  gfx_set_viewport(kWidth, kHeight, 1);
  return true;
}

// 300 views: a grid of plain tiles, a third of them decorated (rounded, bordered, shadowed) and
// every tenth a dashed circle.
std::shared_ptr<View> screen_of_300_views(std::vector<std::shared_ptr<ShapeView>>* shapes) {
  auto root = std::make_shared<View>(rect_make(0, 0, kWidth, kHeight));
  root->setBackgroundColor(Color::white(0.15f, 1));
  for (int i = 0; i < 299; ++i) {
    Rect frame = rect_make(static_cast<float>(i % 20) * 64 + 2, static_cast<float>(i / 20) * 48 + 2, 60, 44);
    if (i % 10 == 0) {
      auto shape = std::make_shared<ShapeView>(frame);
      shape->setPath(BezierPath::withArc({30, 22}, 18, 0, 2 * std::numbers::pi_v<float>, true));
      shape->setStrokeColor(Color::rgba(1, 0.8f, 0, 1));
      shape->setLineWidth(3);
      shape->setLineDashPattern({6, 4});
      shapes->push_back(shape);
      root->addSubview(shape);
      continue;
    }
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(Color::rgba(0.2f, 0.3f + 0.002f * static_cast<float>(i), 0.6f, 0.9f));
    if (i % 3 == 0) {
      view->layer().cornerRadius = 8;
      view->layer().borderWidth = 2;
      view->layer().borderColor = Color::white(1, 0.8f);
      view->layer().shadowOpacity = 0.5f;
    }
    root->addSubview(view);
  }
  return root;
}

void composite_frames(benchmark::State& state, bool change_content) {
  if (!prepare_context()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  RunLoop loop;
  ui_set_run_loop(&loop);
  {
    std::vector<std::shared_ptr<ShapeView>> shapes;
    std::shared_ptr<View> root = screen_of_300_views(&shapes);
    ViewCompositor compositor;
    compositor.draw(*root, {kWidth, kHeight}, 1);
    float end = 1;
    for (auto _ : state) {
      if (change_content) {
        end = end > 0.1f ? end - 0.01f : 1;
        for (const auto& shape : shapes) shape->setStrokeEnd(end);
      }
      gl.ClearColor(0, 0, 0, 1);
      gfx_clear(GL_COLOR_BUFFER_BIT);
      compositor.draw(*root, {kWidth, kHeight}, 1);
      gl.Finish();
    }
    state.counters["views"] = static_cast<double>(root->subviews().size() + 1);
  }
  ui_set_run_loop(nullptr);
}

// Time per iteration is the frame time. The whole screen composited from cached content.
void BM_UiCompositeStatic300(benchmark::State& state) { composite_frames(state, false); }
// The same with the 30 circles' stroke end changing every frame (rasterised again each time).
void BM_UiCompositeChanging30(benchmark::State& state) { composite_frames(state, true); }

BENCHMARK(BM_UiCompositeStatic300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiCompositeChanging30)->Unit(benchmark::kMillisecond);

}  // namespace
