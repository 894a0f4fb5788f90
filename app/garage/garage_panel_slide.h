#pragma once

#include <functional>
#include <optional>

#include "common/sound/sound.h"

class View;

// The garage panels' slide: the sound (if any), then the changes animated over 0.3 s.
void garage_panel_slide(std::optional<SoundEffect> sound, const std::function<void()>& changes);

// A panel's slide out: once the changes have run to their end, the panel leaves its superview and
// `gone` runs (its owner forgets it). A show that takes over before the end keeps the panel.
void garage_panel_slide_out(View& panel, std::optional<SoundEffect> sound,
                            const std::function<void()>& changes, std::function<void()> gone);
