#pragma once

#include <memory>
#include <vector>

#include "ui/geometry.h"

class Control;
class View;

// The ways a d-pad, a stick or the arrow keys move the focus.
enum class FocusDirection { Up, Down, Left, Right };

// The view's bounds as a rectangle of window points (the box around them when turned).
Rect focus_frame_in_window(const View& view);

// The controls of `scope`'s subtree that can take the focus (enabled, shown, taking touches), in
// reading order: rows from the top, each from the left.
std::vector<std::shared_ptr<Control>> focus_candidates(View& scope);

// The frontmost screen of the window: its topmost subview that holds a control that can take
// the focus; null when none does.
std::shared_ptr<View> focus_front_scope(View& window);

// The candidate nearest to `from` in `direction` (frames in window points), preferring those in
// line with it (frames that overlap across the move, however wide); null when none lies that way.
std::shared_ptr<Control> focus_next(const Rect& from, FocusDirection direction,
                                    const std::vector<std::shared_ptr<Control>>& candidates);

// The control a screen names for the first focus (see View::preferredFocusedView) when it can
// take it, else the one its topmost view naming one names (a dialog over it), else the first
// candidate in reading order; null when there is none.
std::shared_ptr<Control> focus_initial(View& scope, const std::vector<std::shared_ptr<Control>>& candidates);
