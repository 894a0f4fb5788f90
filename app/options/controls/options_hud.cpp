/*
 * Edits one scheme's control layout on screen. show() loads the stored layout into settings_,
 * reset() turns it into the boxes in rect_, and updatePositions() brings the views, the tints and
 * the Save button in line with those boxes. A drag changes only rect_, and save() writes the boxes
 * back into settings_ and stores it. rect_ is therefore the working state between showing and
 * saving, and enabled_ tells which of its boxes count.
 */
#include "app/options/controls/options_hud.h"

#include "app/options/controls/control_settings.h"
#include "app/options/controls/options_hud_image_view.h"
#include "app/shell/td_gui_helper.h"
#include "app/shell/td_image.h"
#include "app/shell/torvanda_controller.h"
#include "app/toolkit/td_blurred_button.h"
#include "common/resources/game_resources.h"
#include "common/resources/sprite_atlas.h"
#include "common/utils/device.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/foundation/bundle.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/pan_gesture_recognizer.h"
#include "ui/text_layout.h"

namespace {

constexpr double kSlideSeconds = 0.3;
// Schemes 0 to 4 have a layout to load and save. The number has to match the count of layout keys
// in ControlSettings.
constexpr int kSchemeCount = 5;

bool any_ipad() { return isIPadEarly || isIPad3 || isIPad4 || isIPadLate; }

const SpriteAtlas& game_controls_atlas() {
  // The atlas is loaded on first use, and the load has to set controls_atlas before it is
  // dereferenced below.
  if (!controls_atlas) res_load_hud_resources();
  return *controls_atlas;
}

std::string options_text(const char* key) {
  return Bundle::mainBundle().localizedStringForKey(key, "", "Options");
}

}  // namespace

OptionsHud::OptionsHud(const Rect& frame, const SpriteAtlas* atlas)
    : View(frame),
      atlas_(atlas ? atlas : &game_controls_atlas()),
      settings_(std::make_unique<Json>(Json::object())) {
  const int w = TorvandaController::w(), h = TorvandaController::h();
  const float ips = TorvandaController::iphone_scale();
  h_ = static_cast<float>(h);
  // This comes before the buttons are made, because makeButton takes its font size from metrics_.
  metrics_ = hud_metrics(ControlLayoutScreen::current(w, h), any_ipad());
  // The editor starts just below the screen. With a height of 768 the centre lies at 1152, so a
  // view of that height spans 768 to 1536.
  setCenter({center().x, 1.5f * h_});
  setBackgroundColor(Color::white(0.1f, 1));

  bg_ = std::make_shared<ImageView>(bounds());
  bg_->setImage(TDImage::imageNamed("options_hud_bg", "jpg"));
  addSubview(bg_);

  const float fw = static_cast<float>(w);
  if (metrics_.ipad) {
    caption_ = std::make_shared<Label>(rect_make(30, 20, 300, 50));
    caption_->setFont(UIFont::fontWithName("EtelkaMedium", 15));
    caption_->setBackgroundColor(Color::rgba(0, 0, 0, 0));
    caption_->setTextColor(Color::white(1, 1));
    caption_->setText(options_text("HudSettingsCaption"));
    addSubview(caption_);
    // The row is laid out from the right edge: buttons 200 wide, 10 apart, with a margin of 20.
    // Save, for example, ends at fw - 230 and Reset starts at fw - 220.
    hideButton_ = makeButton("HudHideButton", fw - 640, 20, 200, 60, &OptionsHud::hide);
    saveButton_ = makeButton("HudSaveButton", fw - 430, 20, 200, 60, &OptionsHud::save);
    resetButton_ = makeButton("HudResetButton", fw - 220, 20, 200, 60, &OptionsHud::resetToDefaults);
  } else {
    const float bw = 120 * ips, bh = 35 * ips, y = 5 * ips;
    hideButton_ = makeButton("HudHideButton", fw - 125 * ips, y, bw, bh, &OptionsHud::hide);
    saveButton_ = makeButton("HudSaveButton", fw - 250 * ips, y, bw, bh, &OptionsHud::save);
    resetButton_ = makeButton("HudResetButton", 5 * ips, y, bw, bh, &OptionsHud::resetToDefaults);
  }
}

// Defined here, where Json is a complete type: the unique_ptr in settings_ needs that to delete
// it.
OptionsHud::~OptionsHud() = default;

std::shared_ptr<TDBlurredButton> OptionsHud::makeButton(const char* labelKey, float x, float y, float width,
                                                        float height, void (OptionsHud::*action)()) {
  const float ips = TorvandaController::iphone_scale();
  auto button =
      TDBlurredButton::titledButton(rect_make(x, y, width, height), text_uppercase(options_text(labelKey)),
                                    UIFont::fontWithName("EtelkaText-Bold", metrics_.ipad ? 18 : 14 * ips),
                                    5 * ips, true, [this, action] { (this->*action)(); });
  addSubview(button);
  return button;
}

const Sprite& OptionsHud::sprite(int control) const {
  const char* name = hud_control_names(control).sprite;
  const Sprite* found = atlas_->sprites.find(name);
  if (!found) FATAL("controls atlas has no sprite %s", name);
  return *found;
}

void OptionsHud::show() {
  // Cleared before reset(), whose updatePositions() would otherwise draw the control of an
  // unfinished drag as pressed.
  drag_idx_ = -1;
  const ControlSettings settings = ControlSettings::standard();
  const int type = settings.controlType();
  if (type >= 0 && type < kSchemeCount) *settings_ = settings.layout(type);
  reset();
  setHidden(false);
  // show() can run again with no hide() in between. The earlier recogniser has to go first, or two
  // of them would move the same box.
  dropRecognizer();
  recognizer_ = std::make_shared<PanGestureRecognizer>();
  recognizer_->setMinimumNumberOfTouches(1);
  recognizer_->setMaximumNumberOfTouches(1);
  recognizer_->setCancelsTouchesInView(false);
  // This needs the editor to be owned by a shared_ptr already, which is not yet so in the
  // constructor.
  const std::weak_ptr<View> self = weak_from_this();
  recognizer_->addTarget(self, [this](GestureRecognizer& recognizer) { updateDrag(recognizer); });
  addGestureRecognizer(recognizer_);
  updatePositions();
  // The half height is cut to a whole number before 0.5 is added: 768 gives 384.5 and 375 gives
  // 187.5.
  const float middle = static_cast<float>(static_cast<int>(h_) / 2) + 0.5f;
  animateWithDuration(kSlideSeconds, [this, middle] { setCenter({center().x, middle}); });
}

void OptionsHud::hide() {
  const std::weak_ptr<View> self = weak_from_this();
  animateWithDuration(
      kSlideSeconds,
      [this] {
        setCenter({center().x, 1.5f * h_});
      },
      [this, self](bool) {
        // The editor may be gone when the slide ends, and then nothing is left to do. Otherwise
        // this pointer keeps it alive while removeFromSuperview() gives up the superview's hold on
        // it.
        const std::shared_ptr<View> alive = self.lock();
        if (!alive) return;
        dropRecognizer();
        removeFromSuperview();
      });
}

void OptionsHud::save() {
  ControlSettings settings = ControlSettings::standard();
  const int type = settings.controlType();
  if (type >= 0 && type < kSchemeCount) {
    // Drags have changed only rect_, so the boxes must go into the layout before it is stored.
    hud_write_layout(*settings_, type, rect_, metrics_);
    settings.setLayout(type, *settings_);
  } else {
    // setLayout announces by itself, so this branch only covers the types for which nothing is
    // stored.
    settings.postControlsChanged();
  }
  hide();
}

void OptionsHud::resetToDefaults() {
  ControlSettings settings = ControlSettings::standard();
  // The defaults must be in the store before show() at the end, which loads the layout from there
  // and so discards unsaved drags.
  settings.resetDefaultLayouts(settings.controlType(), metrics_.screen);
  saveButton_->setEnabled(true);
  dropRecognizer();
  settings.postControlsChanged();
  show();
}

void OptionsHud::reset() {
  enabled_ = hud_enabled_controls(ControlSettings::standard().controlType());
  for (int c = 0; c < HUD_CONTROL_COUNT; ++c) {
    // A disabled control keeps whatever box it had before, which is why the later loops test
    // enabled_ before they use rect_.
    if (enabled_[c]) rect_[c] = hud_box_from_layout(c, *settings_, sprite(c), metrics_);
  }
  updatePositions();
}

void OptionsHud::updatePositions() {
  // Views are added in this order when first needed, so among those made in one pass a later
  // control lies above an earlier one.
  static constexpr int kPlacingOrder[] = {HUD_LEFT,  HUD_RIGHT,  HUD_ACCELERATOR,
                                          HUD_BRAKE, HUD_BRAKE2, HUD_WHEEL};
  for (int c : kPlacingOrder) {
    if (!enabled_[c]) continue;
    const HudBox& box = rect_[c];
    const Rect frame = rect_make(box.x0, box.y0, box.width(), box.height());
    // A view is made once and then only moved, also when another scheme is shown later.
    if (btn_[c]) {
      btn_[c]->setFrame(frame);
      continue;
    }
    const HudControlNames& names = hud_control_names(c);
    btn_[c] = std::make_shared<OptionsHudImageView>(frame, TDImage::imageNamed(names.image_up),
                                                    TDImage::imageNamed(names.image_down), &sprite(c));
    addSubview(btn_[c]);
  }
  for (int c = 0; c < HUD_CONTROL_COUNT; ++c) {
    if (!btn_[c]) continue;
    // A view made for another scheme stays in btn_ and has to be hidden here.
    btn_[c]->setHidden(!enabled_[c]);
    if (!enabled_[c]) continue;
    // Tints are cleared for all controls before the overlap test sets them again, so two controls
    // dragged apart lose their red.
    btn_[c]->setHudTint(std::nullopt);
    btn_[c]->setUseImageDown(c == drag_idx_);
  }
  bool valid = true;
  for (int i = 0; i < HUD_CONTROL_COUNT; ++i) {
    for (int j = i + 1; j < HUD_CONTROL_COUNT; ++j) {
      // Comparing the boxes first spares the outline test for pairs that are apart. With j
      // starting at i + 1, each pair is tested once.
      if (!enabled_[i] || !enabled_[j] || !hud_boxes_touch(rect_[i], rect_[j])) continue;
      if (!hud_outlines_overlap(rect_[i], sprite(i), rect_[j], sprite(j), metrics_.k)) continue;
      btn_[i]->setHudTint(invalidColor());
      btn_[j]->setHudTint(invalidColor());
      valid = false;
    }
  }
  saveButton_->setEnabled(valid);
}

void OptionsHud::updateDrag(GestureRecognizer& recognizer) {
  const Point at = recognizer.locationInView(this);
  switch (recognizer.state()) {
    case GestureRecognizerState::Began: {
      drag_idx_ = -1;
      // The drag is recognised some points after the pointer went down: the control is the one
      // under the point where it went down.
      auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
      const Point moved = pan ? pan->translationInView(this) : Point{0, 0};
      // With the pointer now at (130, 80) after a move of (10, 5), it went down at (120, 75). A
      // box starting at x 100 then gets a start_diff_ of 20 in x, the grip that is kept through
      // the drag.
      const Point down{at.x - moved.x, at.y - moved.y};
      for (int c = 0; c < HUD_CONTROL_COUNT; ++c) {
        // The first enabled box in index order wins, so where two boxes overlap the lower index is
        // dragged.
        if (!enabled_[c] || !rect_[c].contains(down.x, down.y)) continue;
        drag_idx_ = c;
        start_diff_[0] = down.x - rect_[c].x0;
        start_diff_[1] = down.y - rect_[c].y0;
        setNeedsDisplay();
        break;
      }
      break;
    }
    case GestureRecognizerState::Changed:
      // The drag began outside all the controls, so its moves are ignored until the next one
      // begins.
      if (drag_idx_ < 0) break;
      rect_[drag_idx_] =
          hud_dragged_box(drag_idx_, rect_[drag_idx_], at.x, at.y, start_diff_[0], start_diff_[1], metrics_);
      updatePositions();
      break;
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
      if (drag_idx_ < 0) break;
      // Cleared before updatePositions() so that the control gets its normal picture back. A
      // cancelled drag is not undone: the box stays where the last move put it.
      drag_idx_ = -1;
      updatePositions();
      break;
    case GestureRecognizerState::Possible:
      break;
  }
}

void OptionsHud::dropRecognizer() {
  // Makes a repeated call harmless, as when show() drops a recogniser that resetToDefaults() has
  // already dropped.
  if (!recognizer_) return;
  removeGestureRecognizer(*recognizer_);
  recognizer_.reset();
}
