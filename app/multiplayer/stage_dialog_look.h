#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/weak_owner.h"
#include "ui/geometry.h"

class PreviewView;
class TDIconButton;
class TDZoomingButton;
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

// A glossy button of the style at scale 0.6 phone points, `width` points wide, titled, that calls
// `action` when tapped while `owner` lives.
std::shared_ptr<TDZoomingButton> stage_dialog_button(int style, float width, const char* title,
                                                     WeakOwner owner, std::function<void()> action);
// The close cross in the top right corner, calling `action` while `owner` lives.
std::shared_ptr<TDIconButton> stage_dialog_close_button(WeakOwner owner, std::function<void()> action);
