#include "app/shell/screen_quality.h"

#include "app/shell/settings_keys.h"
#include "platform/base/log.h"
#include "platform/foundation/key_value_store.h"
#include "platform/gl/gl_context.h"
#include "ui/gl_view.h"

bool screen_quality_apply(const GlContext* context, const KeyValueStore& settings) {
  const bool multisample = settings.hasKey(kMultisampleSetting) ? settings.boolForKey(kMultisampleSetting)
                                                                : !gl_context_is_software(context);
  GLView::setMultisamplingAllowed(multisample);
  GLView::setDrawsScreenPixels(!multisample);
  LOG("3D screens %s", multisample ? "multisampled at the device's scale" : "at the screen's pixels");
  return multisample;
}
