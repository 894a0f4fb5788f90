#pragma once

#include <string>

#include "app/editor/editor_screens.h"

// The editor's modal pickers. Their lists come with the pickers themselves; until then a picker is
// an empty view below the screen that has nothing to cancel.
template <class Picker>
class EditorPickerOf : public Picker {
 public:
  using Picker::Picker;
  void cancel() override {}
};

class TorvandaEditorRoadTypePicker final : public EditorPickerOf<EditorRoadTypePicker> {
 public:
  using EditorPickerOf::EditorPickerOf;
};

class TorvandaEditorRoadWidthPicker final : public EditorPickerOf<EditorRoadWidthPicker> {
 public:
  using EditorPickerOf::EditorPickerOf;
};

class TorvandaEditorSurfacePicker final : public EditorPickerOf<EditorSurfacePicker> {
 public:
  using EditorPickerOf::EditorPickerOf;
};

class TorvandaEditorRoadBordersPicker final : public EditorPickerOf<EditorRoadBordersPicker> {
 public:
  using EditorPickerOf::EditorPickerOf;
  void setLabel(const std::string& label) override { label_ = label; }
  void setBorderSide(int side) override { side_ = side; }
  const std::string& label() const { return label_; }
  int borderSide() const { return side_; }

 private:
  std::string label_;
  int side_ = 0;
};
