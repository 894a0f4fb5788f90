/*
 * Implements the four editor pickers for road type, road borders, road width and ground surface,
 * each on a shared sliding column and three of them with a list of options from the current theme.
 * Those three build their options in the constructor and check them again in show(), so a theme
 * change in between is picked up. A tapped option is chosen and confirmed at once; in the width
 * picker, releasing the slider confirms. Confirming starts the slide down first and then reports
 * the value to the delegate.
 */
#include "app/editor/editor_pickers.h"

#include <cmath>
#include <numbers>

#include "app/editor/editor_gui.h"
#include "app/shell/td_image.h"
#include "common/resources/theme.h"
#include "platform/base/log.h"
#include "ui/image_view.h"
#include "ui/label.h"
#include "ui/scroll_view.h"
#include "ui/slider.h"
#include "ui/ui_image.h"

namespace {

// Seconds the column stays up after a choice before it sinks.
constexpr double kConfirmDelay = 0.15;
constexpr double kBordersConfirmDelay = 0.2;
constexpr float kListCaptionWidth = 110;
constexpr float kSurfaceCaptionWidth = 150;
constexpr float kOptionWidth = 108;
constexpr float kRoadOptionHeight = 51;
constexpr float kSurfaceOptionHeight = 75;
constexpr float kWidthLabelFontSize = 18;

// The shared_ptr keeps the delegate alive for the length of the call. With no delegate the report
// is dropped.
void report(EditorPicker& picker, const std::function<void(EditorPickerDelegate&)>& call) {
  if (std::shared_ptr<EditorPickerDelegate> delegate = picker.delegate()) call(*delegate);
}

}  // namespace

// Road type.

TorvandaEditorRoadTypePicker::TorvandaEditorRoadTypePicker(const Rect& frame)
    : EditorRoadTypePicker(frame), column_(*this, kListCaptionWidth), list_(*this, 0) {
  column_.setCaption("RoadSurface");
  // With no current theme this leaves the list empty; show() tries again.
  fillOptions();
  setHidden(true);
}

void TorvandaEditorRoadTypePicker::fillOptions() {
  list_.fillForCurrentTheme([this](const Theme& theme) {
    for (uint32_t i = 0; i < theme.road_surfaces.size; ++i) {
      const ThemeRoadSurface& surface = theme.road_surfaces[i];
      // Rows lie one below another: i = 2 starts at 51 * 2 = 102. The thumb is the picture, the
      // name is the value the option carries.
      list_.addOption(
          rect_make(0, kRoadOptionHeight * static_cast<float>(i), kOptionWidth, kRoadOptionHeight),
          TDImage::imageNamed(surface.thumb, nullptr), surface.name, true,
          &TorvandaEditorRoadTypePicker::selectRoadType);
    }
  });
}

void TorvandaEditorRoadTypePicker::show() {
  fillOptions();
  // Back to the starting position before the rise, which takes its x from here.
  column_.place();
  EditorPickerColumn::playSlideSound();
  report(*this, [](EditorPickerDelegate& delegate) { delegate.roadTypePickerDidShow(); });
  column_.takeTouches();
  column_.slideUp();
  // The picker opens with no option marked, though the list still keeps the last chosen value.
  list_.unselectAll();
}

void TorvandaEditorRoadTypePicker::cancel() {
  hide();
  report(*this, [](EditorPickerDelegate& delegate) { delegate.roadPickerDidSelectRoadType(""); });
}

void TorvandaEditorRoadTypePicker::confirm() {
  hideWithDelay(kConfirmDelay);
  // Copied before the report, so nothing the delegate does to the picker can change the name it
  // was given.
  const std::string chosen = selectedRoadType();
  report(*this, [&chosen](EditorPickerDelegate& delegate) { delegate.roadPickerDidSelectRoadType(chosen); });
}

void TorvandaEditorRoadTypePicker::hideWithDelay(double delay) {
  EditorPickerColumn::playSlideSound();
  column_.slideDown(delay, [](View& view) {
    auto& picker = static_cast<TorvandaEditorRoadTypePicker&>(view);
    // Hidden only once the slide is complete; takeTouches() shows the picker again.
    picker.setHidden(true);
    LOG("%f", static_cast<double>(picker.center().y + picker.column().bg()->bounds().size.height));
  });
}

void TorvandaEditorRoadTypePicker::selectRoadType(RoadTypeButton& button) {
  // choose() has to come first, because confirm() reports whatever is selected by then.
  list_.choose(button);
  confirm();
}

// Borders.

TorvandaEditorRoadBordersPicker::TorvandaEditorRoadBordersPicker(const Rect& frame)
    : EditorRoadBordersPicker(frame), column_(*this, kListCaptionWidth), list_(*this, 0) {
  fillOptions();
  setHidden(true);
}

void TorvandaEditorRoadBordersPicker::fillOptions() {
  list_.fillForCurrentTheme([this](const Theme& theme) {
    // The option for no border takes row 0 and is silent on touch down. The theme's borders follow
    // from row 1: i = 0 lies at 51, i = 2 at 153.
    list_.addOption(rect_make(0, 0, kOptionWidth, kRoadOptionHeight),
                    TDImage::imageNamed("editor_border_picker_none"), "", false,
                    &TorvandaEditorRoadBordersPicker::selectBorderType);
    for (uint32_t i = 0; i < theme.road_borders.size; ++i) {
      const ThemeRoadBorder& border = theme.road_borders[i];
      list_.addOption(
          rect_make(0, kRoadOptionHeight * static_cast<float>(i + 1), kOptionWidth, kRoadOptionHeight),
          TDImage::imageNamed(border.name), border.name, true,
          &TorvandaEditorRoadBordersPicker::selectBorderType);
    }
  });
}

void TorvandaEditorRoadBordersPicker::show() {
  fillOptions();
  // The delegate gets the picker itself here, before it takes touches or rises. Unlike the road
  // type picker, this show() plays no slide sound and does not clear the marks, so the last border
  // can still be marked.
  report(*this, [this](EditorPickerDelegate& delegate) { delegate.roadBordersPickerDidShow(*this); });
  column_.takeTouches();
  column_.place();
  column_.slideUp();
}

void TorvandaEditorRoadBordersPicker::cancel() { hide(); }

void TorvandaEditorRoadBordersPicker::confirm() {
  hideWithDelay(kBordersConfirmDelay);
  const std::string chosen = selectedBorderType();
  const int side = borderSide_;
  report(*this, [&chosen, side](EditorPickerDelegate& delegate) {
    delegate.roadPickerDidSelectBorder(chosen, side);
  });
}

void TorvandaEditorRoadBordersPicker::hideWithDelay(double delay) {
  column_.slideDown(delay, [](View& picker) { picker.setHidden(true); });
}

void TorvandaEditorRoadBordersPicker::selectBorderType(BorderTypeButton& button) {
  list_.choose(button);
  confirm();
}

// Width.

TorvandaEditorRoadWidthPicker::TorvandaEditorRoadWidthPicker(const Rect& frame)
    : EditorRoadWidthPicker(frame),
      column_(*this, kListCaptionWidth),
      widthLabel_(EditorPickerColumn::makeLabel(rect_make(0, 64, 110, 40), kWidthLabelFontSize)),
      slider_(std::make_shared<Slider>(rect_make(-30, 169, 170, 40))) {
  column_.setCaption("RoadWidth");
  addSubview(widthLabel_);
  // A quarter turn about the centre (55, 189) stands the 170 by 40 slider upright over x 35 to 75
  // and y 104 to 274, with the minimum at the bottom.
  slider_->setTransform(AffineTransform::rotation(-std::numbers::pi_v<float> / 2));
  slider_->setMinimumValue(kMinWidth);
  slider_->setMaximumValue(kMaxWidth);
  TorvandaEditorGUI::makeSlider(*slider_);
  // The slider's owner is this picker, its superview.
  slider_->addTarget(
      {},
      [](Control& sender) {
        if (auto* picker = dynamic_cast<TorvandaEditorRoadWidthPicker*>(sender.superview()))
          picker->sliderValueDidChange();
      },
      kControlEventValueChanged);
  // Releasing inside or outside the slider confirms, so one drag both sets the width and closes
  // the picker.
  slider_->addTarget(
      {},
      [](Control& sender) {
        if (auto* picker = dynamic_cast<TorvandaEditorRoadWidthPicker*>(sender.superview()))
          picker->confirm();
      },
      kControlEventTouchUpInside | kControlEventTouchUpOutside);
  addSubview(slider_);
}

void TorvandaEditorRoadWidthPicker::show(int width) {
  EditorPickerColumn::playSlideSound();
  column_.place();
  report(*this, [](EditorPickerDelegate& delegate) { delegate.roadWidthPickerDidShow(); });
  column_.takeTouches();
  column_.slideUp();
  slider_->setEnabled(true);
  slider_->setValue(static_cast<float>(width));
  updateLabel();
}

void TorvandaEditorRoadWidthPicker::cancel() {
  hide();
  // -1 takes the place of a width when none was chosen.
  report(*this, [](EditorPickerDelegate& delegate) { delegate.roadPickerDidSelectRoadWidth(-1); });
}

void TorvandaEditorRoadWidthPicker::confirm() {
  hideWithDelay(kConfirmDelay);
  const int chosen = width();
  report(*this, [chosen](EditorPickerDelegate& delegate) { delegate.roadPickerDidSelectRoadWidth(chosen); });
}

void TorvandaEditorRoadWidthPicker::hideWithDelay(double delay) {
  EditorPickerColumn::playSlideSound();
  // No completion here: the picker is not hidden after the slide but rests below the screen
  // without touches.
  column_.slideDown(delay);
}

// Rounds to a whole number, halves upward for positive values: 7.4 gives 7 and 7.5 gives 8. The
// label and the reported width both come from here, so they agree.
int TorvandaEditorRoadWidthPicker::width() const { return static_cast<int>(std::lround(slider_->value())); }

void TorvandaEditorRoadWidthPicker::updateLabel() { widthLabel_->setText(std::to_string(width()) + "m"); }

// Ground surface.

TorvandaEditorSurfacePicker::TorvandaEditorSurfacePicker(const Rect& frame)
    : EditorSurfacePicker(frame), column_(*this, kSurfaceCaptionWidth), list_(*this, -1) {
  column_.setCaption("SurfaceGlobalLabel");
  list_.scrollView()->setShowsVerticalScrollIndicator(false);
  fillOptions();
  setHidden(true);
}

void TorvandaEditorSurfacePicker::fillOptions() {
  list_.fillForCurrentTheme([this](const Theme& theme) {
    float y = 0;
    for (const ThemeSurface& surface : theme.surfaces) {
      // Surfaces without a global picture get no option, and y moves on only for those added, so
      // no gap is left: if the second of three is skipped, the others stand at 0 and 75.
      if (surface.global[0] == '\0') continue;
      list_.addOption(rect_make(0, y, kOptionWidth, kSurfaceOptionHeight),
                      TDImage::imageNamed(surface.global, nullptr), surface.name, true,
                      &TorvandaEditorSurfacePicker::selectSurfaceType);
      y += kSurfaceOptionHeight;
    }
  });
}

void TorvandaEditorSurfacePicker::show() {
  fillOptions();
  EditorPickerColumn::playSlideSound();
  report(*this, [this](EditorPickerDelegate& delegate) { delegate.surfacePickerDidShow(*this); });
  column_.takeTouches();
  // This sets just the centre, so it may follow takeTouches(), but it has to come before
  // slideUp(), which keeps the x set here.
  column_.place();
  column_.slideUp([](View& picker) {
    LOG("%.2f %.2f", static_cast<double>(picker.center().x), static_cast<double>(picker.center().y));
  });
  list_.unselectAll();
}

void TorvandaEditorSurfacePicker::cancel() {
  hide();
  report(*this, [](EditorPickerDelegate& delegate) { delegate.surfacePickerDidSelectGroundSurface(""); });
}

void TorvandaEditorSurfacePicker::confirm() {
  // The slide is started before the delegate hears of the choice, and its delay leaves the chosen
  // option in view for a moment.
  hideWithDelay(kConfirmDelay);
  const std::string chosen = selectedSurfaceType();
  report(*this,
         [&chosen](EditorPickerDelegate& delegate) { delegate.surfacePickerDidSelectGroundSurface(chosen); });
}

void TorvandaEditorSurfacePicker::hideWithDelay(double delay) {
  EditorPickerColumn::playSlideSound();
  column_.slideDown(delay, [](View& picker) { picker.setHidden(true); });
}

void TorvandaEditorSurfacePicker::selectSurfaceType(SurfacePickerButton& button) {
  list_.choose(button);
  confirm();
}
