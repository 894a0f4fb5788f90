#pragma once

#include <memory>
#include <string>

#include "app/editor/editor_picker_column.h"
#include "app/editor/editor_screens.h"

class Label;
class Slider;

// The editor's modal pickers: narrow columns that slide up from the bottom edge over the
// controller's dimmed cover, offer the choices of the current theme and slide away once one is
// taken (confirm: after a short delay, so the choice shows) or the cover is tapped (cancel: at
// once, reporting no change). While sliding down a picker takes no touches. Each reports to its
// delegate, the editor view controller; none reads or changes the track itself.

class RoadTypeButton final : public EditorPickerOptionButton {
 public:
  using EditorPickerOptionButton::EditorPickerOptionButton;
  const std::string& roadType() const { return value(); }
};

class BorderTypeButton final : public EditorPickerOptionButton {
 public:
  using EditorPickerOptionButton::EditorPickerOptionButton;
  const std::string& borderType() const { return value(); }
};

class SurfacePickerButton final : public EditorPickerOptionButton {
 public:
  using EditorPickerOptionButton::EditorPickerOptionButton;
  const std::string& getSurfaceType() const { return value(); }
};

// One option per road surface of the theme, showing its thumbnail.
class TorvandaEditorRoadTypePicker final : public EditorRoadTypePicker {
 public:
  explicit TorvandaEditorRoadTypePicker(const Rect& frame);
  void show() override;
  // Reports "" (no change).
  void cancel() override;
  void confirm();
  void hide() { hideWithDelay(0); }
  void hideWithDelay(double delay);
  void selectRoadType(RoadTypeButton& button);

  const EditorPickerColumn& column() const { return column_; }
  const EditorPickerList& list() const { return list_; }
  const std::string& selectedRoadType() const { return list_.chosenValue(); }

 private:
  // The options of the current theme (made again only when the theme changed).
  void fillOptions();
  EditorPickerColumn column_;
  EditorPickerList list_;
};

// No border first, then one option per road border of the theme; the editor has one for each side.
// Reopened, it shows the side's last choice marked. It makes no slide sound.
class TorvandaEditorRoadBordersPicker final : public EditorRoadBordersPicker {
 public:
  explicit TorvandaEditorRoadBordersPicker(const Rect& frame);
  void show() override;
  // Reports nothing.
  void cancel() override;
  void confirm();
  void hide() { hideWithDelay(0); }
  void hideWithDelay(double delay);
  void selectBorderType(BorderTypeButton& button);
  void setLabel(const std::string& label) override { column_.setCaption(label); }
  void setBorderSide(int side) override { borderSide_ = side; }

  int borderSide() const { return borderSide_; }
  const EditorPickerColumn& column() const { return column_; }
  const EditorPickerList& list() const { return list_; }
  const std::string& selectedBorderType() const { return list_.chosenValue(); }

 private:
  // The options of the current theme (made again only when the theme changed).
  void fillOptions();
  EditorPickerColumn column_;
  EditorPickerList list_;
  int borderSide_ = 0;
};

// A vertical slider of whole metres, 4 at the bottom to 14 at the top; lifting the finger anywhere
// confirms the width it shows.
class TorvandaEditorRoadWidthPicker final : public EditorRoadWidthPicker {
 public:
  static constexpr int kMinWidth = 4;
  static constexpr int kMaxWidth = 14;

  explicit TorvandaEditorRoadWidthPicker(const Rect& frame);
  void show(int width) override;
  // Reports -1 (no change).
  void cancel() override;
  void confirm();
  void hide() { hideWithDelay(0); }
  void hideWithDelay(double delay);
  void sliderValueDidChange() { updateLabel(); }
  void updateLabel();
  // The slider's value to the nearest whole metre, halves away from zero.
  int width() const;

  const EditorPickerColumn& column() const { return column_; }
  const std::shared_ptr<Label>& widthLabel() const { return widthLabel_; }
  const std::shared_ptr<Slider>& slider() const { return slider_; }

 private:
  EditorPickerColumn column_;
  std::shared_ptr<Label> widthLabel_;
  std::shared_ptr<Slider> slider_;
};

// The base ground of the whole track area: one option per ground surface of the theme that has a
// "global" picture.
class TorvandaEditorSurfacePicker final : public EditorSurfacePicker {
 public:
  explicit TorvandaEditorSurfacePicker(const Rect& frame);
  void show() override;
  // Reports "" (no change).
  void cancel() override;
  void confirm();
  void hide() { hideWithDelay(0); }
  void hideWithDelay(double delay);
  void selectSurfaceType(SurfacePickerButton& button);

  const EditorPickerColumn& column() const { return column_; }
  const EditorPickerList& list() const { return list_; }
  const std::string& selectedSurfaceType() const { return list_.chosenValue(); }

 private:
  // The options of the current theme (made again only when the theme changed).
  void fillOptions();
  EditorPickerColumn column_;
  EditorPickerList list_;
};
