/*
 * Picks multisampling and the scene scale from the kind of renderer, lets stored settings override
 * each on its own, then hands the result to the GL views and the race scene.
 */
#include "app/shell/screen_quality.h"

#include "app/shell/settings_keys.h"
#include "common/race_view/race_scene_target.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/gl/gl_context.h"
#include "ui/gl_view.h"

ScreenQuality screen_quality_choose(bool software, const KeyValueStore& settings) {
  ScreenQuality quality;
  // The key's presence is tested first, so that a stored false is not confused with no setting.
  quality.multisample =
      settings.hasKey(kMultisampleSetting) ? settings.boolForKey(kMultisampleSetting) : !software;
  quality.scene_scale = software ? kSoftwareSceneScale : 1.0f;
  if (settings.hasKey(kRenderScaleSetting)) {
    // With a software renderer, 0.75 replaces the default scale, while 1.5 is logged and the
    // default stays.
    const float asked = settings.floatForKey(kRenderScaleSetting);
    // A scale outside what the scene can draw is a mistake in the settings file: the renderer's choice holds.
    if (asked >= kRaceSceneScaleMin && asked <= 1.0f) {
      quality.scene_scale = asked;
    } else {
      LOG("%s %g is not between %g and 1: ignored", kRenderScaleSetting, static_cast<double>(asked),
          static_cast<double>(kRaceSceneScaleMin));
    }
  }
  return quality;
}

ScreenQuality screen_quality_apply(const GlContext* context, const KeyValueStore& settings) {
  const ScreenQuality quality = screen_quality_choose(gl_context_is_software(context), settings);
  GLView::setMultisamplingAllowed(quality.multisample);
  // Kept the opposite of multisampling, so a view draws at the screen's pixels just when it does
  // not multisample.
  GLView::setDrawsScreenPixels(!quality.multisample);
  GLView::setSceneScale(quality.scene_scale);
  race_set_scene_scale(quality.scene_scale);
  LOG("3D screens %s, their scenes at %g of their pixels",
      quality.multisample ? "multisampled at the device's scale" : "at the screen's pixels",
      static_cast<double>(quality.scene_scale));
  return quality;
}
