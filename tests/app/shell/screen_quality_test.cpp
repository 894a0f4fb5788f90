// What the 3D screens draw at on a software rasteriser and on a GPU, and what the settings override.
#include "app/shell/screen_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "app/shell/settings_keys.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/recording_settings.h"

namespace {

// Runs screen_quality_choose over a table of renderers and stored settings. A Case gives the
// renderer and the settings to seed, then the multisampling flag and scene scale expected back.
// With no settings the renderer decides both; a setting overrides only its own half, and a refused
// scale gives the renderer's default.
struct Case {
  std::string name;
  bool software;
  Json settings;
  bool multisample;
  float scene_scale;
};

TEST(ScreenQuality, TheRendererChoosesMultisamplingAndSceneScaleUnlessASettingSaysOtherwise) {
  // NaN compares false with any number, so a check that only rejects values below or above the
  // limits would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"software", true, Json::object(), false, kSoftwareSceneScale},
      {"GPU", false, Json::object(), true, 1},
      {"software at full scale", true, {{kRenderScaleSetting, 1.0}}, false, 1},
      {"GPU at a lower scale", false, {{kRenderScaleSetting, 0.75}}, true, 0.75f},
      {"software multisampled", true, {{kMultisampleSetting, true}}, true, kSoftwareSceneScale},
      {"GPU without multisampling", false, {{kMultisampleSetting, false}}, false, 1},
      {"the smallest scale", true, {{kRenderScaleSetting, 0.25}}, false, 0.25f},
      {"a scale too small", true, {{kRenderScaleSetting, 0.1}}, false, kSoftwareSceneScale},
      {"a scale above the screen's", false, {{kRenderScaleSetting, 2.0}}, true, 1},
      {"no scale at all", true, {{kRenderScaleSetting, 0}}, false, kSoftwareSceneScale},
      {"a scale that is no number", true, {{kRenderScaleSetting, nan}}, false, kSoftwareSceneScale},
  };
  RunLoop loop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each case keeps one case's settings out of the next.
    RecordingSettings settings(loop);
    settings.seed(c.settings);
    const ScreenQuality quality = screen_quality_choose(c.software, settings);
    EXPECT_EQ(quality.multisample, c.multisample);
    EXPECT_FLOAT_EQ(quality.scene_scale, c.scene_scale);
  }
}

}  // namespace
