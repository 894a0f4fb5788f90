#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/editor/editor_road_panels.h"

class EditorPanelList;
class EditorRoundSubmenuButton;
class ListView;
class Slider;

// The forest tool's panel: forest 1, 2 or 3 or the eraser, and the brush size ("COVER AREA").
// Showing marks the button of the engine's forest kind, so it never shows a choice the engine no
// longer holds.
class EditorForestMenu final : public EditorBottomMenu {
 public:
  explicit EditorForestMenu(EditorViewController& evc);
  void show() override;
  // Marks the button chosen and writes its forest kind: the vegetation group of its number (0 when
  // there is no such group), 0 for the eraser.
  void setForestType(EditorRoundSubmenuButton& button);
  void sliderValueDidChange();

  // forest 1, 2, 3.
  const std::shared_ptr<EditorRoundSubmenuButton>& forestButton(int number) const {
    return forestButtons_[static_cast<size_t>(number - 1)];
  }
  const std::shared_ptr<EditorRoundSubmenuButton>& eraserButton() const { return eraserButton_; }
  const std::shared_ptr<EditorRoundSubmenuButton>& selectedButton() const { return selectedButton_; }
  const std::shared_ptr<Slider>& sizeSlider() const { return sizeSlider_; }

 private:
  // The button of the engine's forest kind, null when none stands for it.
  std::shared_ptr<EditorRoundSubmenuButton> buttonOfEngineKind() const;
  void mark(const std::shared_ptr<EditorRoundSubmenuButton>& button);

  std::array<std::shared_ptr<EditorRoundSubmenuButton>, 3> forestButtons_;
  std::shared_ptr<EditorRoundSubmenuButton> eraserButton_;
  std::shared_ptr<EditorRoundSubmenuButton> selectedButton_;
  std::shared_ptr<Slider> sizeSlider_;
};

// The surface tools' strip of ground surface thumbnails, the no-surface item first. For the road
// surface tool it stands left of the segment selector with buttons for both edges, the left or the
// right edge; for ground painting it is centred and wider, without them. Showing marks the side the
// engine holds.
class EditorSurfaceMenu2 final : public EditorBottomMenu {
 public:
  struct Item {
    std::string thumb;
    std::string id;  // the surface's name; empty for no surface
  };

  EditorSurfaceMenu2(EditorViewController& evc, const Rect& selectorFrame);
  ~EditorSurfaceMenu2() override;
  void show() override;
  // Both slide the panel in from below even when it is up.
  void showForRoad();
  void showForDrawing();
  // Marks the side chosen and writes the engine's edge side (0 both, 1 left, 2 right).
  void setSide(EditorRoundSubmenuButton& button);
  // Chooses the surface of the item for the engine's brush or the selected edges.
  void didSelectItem(int item);

  const std::shared_ptr<EditorRoundSubmenuButton>& bothButton() const { return sideButtons_[0]; }
  const std::shared_ptr<EditorRoundSubmenuButton>& leftButton() const { return sideButtons_[1]; }
  const std::shared_ptr<EditorRoundSubmenuButton>& rightButton() const { return sideButtons_[2]; }
  const std::shared_ptr<EditorRoundSubmenuButton>& selectedButton() const { return selectedButton_; }
  const std::shared_ptr<ListView>& colView() const { return colView_; }
  const std::vector<Item>& surfaces() const { return surfaces_; }

 private:
  void showFrom(const Rect& frame, float listWidth, bool sideButtons);
  void mark(const std::shared_ptr<EditorRoundSubmenuButton>& button);

  int w_;
  int h_;
  float roadWidth_;  // the panel's width for the road surface tool
  std::array<std::shared_ptr<EditorRoundSubmenuButton>, 3> sideButtons_;
  std::shared_ptr<EditorRoundSubmenuButton> selectedButton_;
  std::shared_ptr<ListView> colView_;
  std::shared_ptr<EditorPanelList> list_;
  std::vector<Item> surfaces_;
  bool built_ = false;
};

// The direction of the sunlight: 0 to 359 degrees, relighting the scene while the thumb moves; the
// lifted thumb makes the new direction an undo step.
class EditorSunMenu final : public EditorBottomMenu {
 public:
  explicit EditorSunMenu(EditorViewController& evc);
  void sliderValueDidChange();
  // The thumb at the track's direction (after an undo).
  void showTrackAngle();
  const std::shared_ptr<Slider>& sunSlider() const { return sunSlider_; }

 private:
  std::shared_ptr<Slider> sunSlider_;
};

// The strip of public scenery objects of one group ("house", "misc", "sign", "cars") for the
// objects tool; a choice becomes the engine's object kind through the controller.
class EditorObjectPicker final : public EditorMenuView, public EditorMenu {
 public:
  explicit EditorObjectPicker(EditorViewController& evc);
  ~EditorObjectPicker() override;
  // The group's list (made again only for another group), then up unless it is up.
  void showWithGroup(const std::string& group);
  // The group shown last again.
  void show() override { showWithGroup(activeGroup_); }
  void hide() override;
  void didSelectItem(int item);

  bool isDown() const { return down_; }
  const std::string& activeGroup() const { return activeGroup_; }
  const std::vector<std::string>& objects() const { return objects_; }
  const std::shared_ptr<ListView>& colView() const { return colView_; }

 private:
  void slideTo(float y);

  float ips_;
  int h_;
  bool down_ = true;
  std::string activeGroup_;
  std::vector<std::string> objects_;
  std::shared_ptr<ListView> colView_;
  std::shared_ptr<EditorPanelList> list_;
};
