#pragma once

#include <memory>

#include "app/editor/editor_menus.h"

class EditorRoundedRectButton;
class EditorSmallRoundButton;
class Label;

// A dark rounded panel of the road tools that rises from the bottom edge of the editor screen: up,
// its top 40 points (times the scale) above the bottom edge with its lower rounded corners out of
// sight; down, wholly below the screen. Every panel starts down. The panels do no editing
// themselves: each button calls one editor engine function or opens a picker.
class EditorBottomMenu : public EditorMenuView, public EditorMenu {
 public:
  EditorBottomMenu(const Rect& frame, EditorViewController& evc);
  // Rises (0.2 s); nothing while up, so a second call during the slide changes nothing.
  void show() override;
  // Sinks below the screen (0.2 s); nothing while down.
  void hide() override;
  bool isDown() const { return down_; }

  float ips() const { return ips_; }
  // A caption in the panels' style.
  std::shared_ptr<Label> addCaption(const Rect& frame);
  // A small round icon button centred at (x, 20) points times the scale.
  std::shared_ptr<EditorSmallRoundButton> addIconButton(const char* icon, float x);

 protected:
  // Taken as down, so the next show slides up from wherever the panel is.
  void setDown() { down_ = true; }

 private:
  void slideTo(float y);

  float ips_;
  int h_;
  bool down_ = true;
};

// Turns road stretches into straights and back. Choosing: the create and remove buttons (editor
// mode 0); working: the hint and the done button (mode 4 or 5), until done or the next show.
class EditorRoadShapeMenu2 final : public EditorBottomMenu {
 public:
  explicit EditorRoadShapeMenu2(EditorViewController& evc);
  void show() override;
  // Back to choosing (the done button's action).
  void reset();
  void createStraight();
  void removeStraight();
  // Remove-straight is offered only while the race road has a straight.
  void update();

  const std::shared_ptr<EditorRoundedRectButton>& straightCreateButton() const {
    return straightCreateButton_;
  }
  const std::shared_ptr<EditorRoundedRectButton>& straightRemoveButton() const {
    return straightRemoveButton_;
  }
  const std::shared_ptr<EditorRoundedRectButton>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<Label>& hintLabel() const { return hintLabel_; }

 private:
  void startWorking(const char* hintKey);

  std::shared_ptr<EditorRoundedRectButton> straightCreateButton_;
  std::shared_ptr<EditorRoundedRectButton> straightRemoveButton_;
  std::shared_ptr<EditorRoundedRectButton> cancelButton_;
  std::shared_ptr<Label> hintLabel_;
};

// How many road segments are selected, with select-all while not everything is and select-none
// while something is.
class EditorRoadSegmentSelector2 final : public EditorBottomMenu, public EditorRoadSegmentSelector {
 public:
  explicit EditorRoadSegmentSelector2(EditorViewController& evc);
  void show() override;
  void update() override;
  void selectAllSegments();
  void deselectAllSegments();

  const std::shared_ptr<Label>& captionLabel() const { return captionLabel_; }
  const std::shared_ptr<EditorSmallRoundButton>& selectAllButton() const { return selectAllButton_; }
  const std::shared_ptr<EditorSmallRoundButton>& deselectAllButton() const { return deselectAllButton_; }

 private:
  std::shared_ptr<Label> captionLabel_;
  std::shared_ptr<EditorSmallRoundButton> selectAllButton_;
  std::shared_ptr<EditorSmallRoundButton> deselectAllButton_;
};

// Bridges on or off for the selected segments; stands left of the segment selector.
class EditorRoadBridgesMenu2 final : public EditorBottomMenu {
 public:
  EditorRoadBridgesMenu2(EditorViewController& evc, const Rect& selectorFrame);
  void addBridge();
  void removeBridge();
};

// The selected segments' hill up or down; stands left of the segment selector.
class EditorRoadHillsMenu final : public EditorBottomMenu {
 public:
  EditorRoadHillsMenu(EditorViewController& evc, const Rect& selectorFrame);
  void hillUp();
  void hillDown();
};

// Opens the pickers of the selected segments' road type, borders and width; stands left of the
// segment selector. The controller owns the pickers and hands them over after building the GUI.
class EditorRoadPropertiesMenu2 final : public EditorBottomMenu, public EditorRoadPropertiesMenu {
 public:
  EditorRoadPropertiesMenu2(EditorViewController& evc, const Rect& selectorFrame);
  void show() override { EditorBottomMenu::show(); }
  void hide() override { EditorBottomMenu::hide(); }

  void setRoadTypePicker(std::shared_ptr<EditorRoadTypePicker> picker) override { roadTypePicker_ = picker; }
  void setLeftBorderPicker(std::shared_ptr<EditorRoadBordersPicker> picker) override {
    leftBorderPicker_ = picker;
  }
  void setRightBorderPicker(std::shared_ptr<EditorRoadBordersPicker> picker) override {
    rightBorderPicker_ = picker;
  }
  void setRoadWidthPicker(std::shared_ptr<EditorRoadWidthPicker> picker) override {
    roadWidthPicker_ = picker;
  }
  std::shared_ptr<EditorRoadTypePicker> roadTypePicker() const { return roadTypePicker_.lock(); }
  std::shared_ptr<EditorRoadBordersPicker> leftBorderPicker() const { return leftBorderPicker_.lock(); }
  std::shared_ptr<EditorRoadBordersPicker> rightBorderPicker() const { return rightBorderPicker_.lock(); }
  std::shared_ptr<EditorRoadWidthPicker> roadWidthPicker() const { return roadWidthPicker_.lock(); }

  std::shared_ptr<View> surfaceButton() override;
  const std::shared_ptr<EditorSmallRoundButton>& leftBorderButton() const { return leftBorderButton_; }
  const std::shared_ptr<EditorSmallRoundButton>& rightBorderButton() const { return rightBorderButton_; }
  const std::shared_ptr<EditorSmallRoundButton>& widthButton() const { return widthButton_; }

  void showSurfacePicker();
  void showLeftBorder();
  void showRightBorder();
  void showWidth();
  // The width the width picker opens with: the first selected segment's, road by road, else the
  // race road's last segment's, else a new segment's.
  static int currentWidth();

 private:
  std::weak_ptr<EditorRoadTypePicker> roadTypePicker_;
  std::weak_ptr<EditorRoadBordersPicker> leftBorderPicker_;
  std::weak_ptr<EditorRoadBordersPicker> rightBorderPicker_;
  std::weak_ptr<EditorRoadWidthPicker> roadWidthPicker_;
  std::shared_ptr<EditorSmallRoundButton> surfaceButton_;
  std::shared_ptr<EditorSmallRoundButton> leftBorderButton_;
  std::shared_ptr<EditorSmallRoundButton> rightBorderButton_;
  std::shared_ptr<EditorSmallRoundButton> widthButton_;
};
