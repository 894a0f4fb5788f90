/*
 * Plays a slide's sound and runs its changes as an animation, with a variant that also removes the
 * panel at the end.
 */
#include "app/garage/garage_panel_slide.h"

#include "ui/view.h"

namespace {

constexpr double kSlideSeconds = 0.3;

}  // namespace

void garage_panel_slide(std::optional<SoundEffect> sound, const std::function<void()>& changes) {
  if (sound) sound_start_effect(*sound);
  View::animateWithDuration(kSlideSeconds, changes);
}

void garage_panel_slide_out(View& panel, std::optional<SoundEffect> sound,
                            const std::function<void()>& changes, std::function<void()> gone) {
  if (sound) sound_start_effect(*sound);
  std::weak_ptr<View> weak = panel.weak_from_this();
  View::animateWithDuration(kSlideSeconds, changes, [weak, gone = std::move(gone)](bool finished) {
    // Holds the panel until this block returns, since removal and gone may each drop one of its
    // owners' references.
    std::shared_ptr<View> keep = weak.lock();
    if (!finished || !keep) return;
    keep->removeFromSuperview();
    if (gone) gone();
  });
}
