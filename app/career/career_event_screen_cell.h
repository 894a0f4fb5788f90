#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/preview_view.h"
#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class CareerCardFocus;
class Label;
struct ThemeColors;

// The panel of one stage on the career event screen: its number in the rally, title, length with the
// surface shares of its road, the road's outline and, until the rally is completed, the note that
// single races open then. The panel brightens and grows while touched or focused.
class CareerEventScreenCell : public ListCell, public PreviewViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "StageCell";

  // Built at the item size, which the list gives every panel.
  CareerEventScreenCell();
  // A panel's size on this device: 260 x 125 phone points, 580 x 340 on a tablet.
  static Size itemSize();

  // Shows the stage (a career stage dictionary) and reads its lock state anew.
  void setStage(const Json& stage);
  // What a controller's or the keyboard's press on the focused panel does.
  void setOnPress(std::function<void()> action);
  void setHighlighted(bool highlighted) override;
  // Each share text is appended to the length as " / share".
  void previewViewAddMaterials(const std::vector<std::string>& materials) override;

  const std::shared_ptr<View>& v() const { return v_; }
  const std::shared_ptr<Label>& numberLabel() const { return numberLabel_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& infoLabel() const { return infoLabel_; }
  const std::shared_ptr<Label>& lockedLabel() const { return lockedLabel_; }
  const std::shared_ptr<PreviewView>& previewView() const { return previewView_; }
  const std::shared_ptr<CareerCardFocus>& focus() const { return focus_; }
  const Json& stage() const { return *stage_; }

 private:
  void layoutForSize(Size size);

  bool phone_ = true;
  float unit_ = 1;
  std::unique_ptr<Json> stage_;
  const ThemeColors* colors_ = nullptr;
  // The info text before the preview's shares.
  std::string lengthText_;
  std::shared_ptr<View> v_;
  std::shared_ptr<Label> numberLabel_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> infoLabel_;
  std::shared_ptr<Label> lockedLabel_;
  std::shared_ptr<PreviewView> previewView_;
  std::shared_ptr<CareerCardFocus> focus_;
};
