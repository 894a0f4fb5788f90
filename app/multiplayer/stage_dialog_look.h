#pragma once

#include <vector>

#include "platform/foundation/json_fwd.h"
#include "ui/geometry.h"

class PreviewView;
class View;

// What the two stage dialogs share: their frame and backdrop, and the road outline of a stage.

// The backdrop's darkness under the dirt picture.
inline constexpr double kStageDialogBlackOpacity = 0.3;

// The whole screen (0, 0, w, h).
Rect stage_dialog_screen_frame();
// The faint dirt picture over the whole dialog.
void stage_dialog_add_dirt(View& dialog);
void stage_dialog_set_alpha(const std::vector<View*>& views, float alpha);
// The stage's "road_data" (JSON text) in its "theme" (else its event's); a stage without a readable
// road clears the outline.
void stage_dialog_show_road(PreviewView& preview, const Json& stage);
