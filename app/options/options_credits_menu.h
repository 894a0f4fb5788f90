#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/list_view.h"

class ImageView;

// One line of the credits: its kind ("normal", "bold", "caption", "header", "divider", "empty", or
// a logo kind "hx_logo" / "mb_logo") and, for the text kinds, its text.
struct CreditLine {
  std::string kind;
  std::string text;
};

// A row of the credits list, built by kind; emptied before it is reused.
class OptionsCreditsCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "creditsCell";

  OptionsCreditsCell();
  void setLine(const CreditLine& line);
  void prepareForReuse() override;

 private:
  void addContent(std::shared_ptr<View> view);

  std::vector<std::shared_ptr<View>> content_;
};

// The options dialog's credits panel: the game's logo above a list of credit lines that fades in
// while gliding up once, when the panel is built.
class OptionsCreditsMenu : public View, public ListViewDataSource, public ListViewDelegate {
 public:
  explicit OptionsCreditsMenu(const Rect& frame);

  // The built-in credits, 27 lines.
  static const std::vector<CreditLine>& creditsContent();
  // A row's height for the kind, in points before the interface scale.
  static float rowHeightForKind(const std::string& kind);

  int numberOfItemsInSection(ListView& list, int section) override;
  std::shared_ptr<ListCell> cellForItemAtIndexPath(ListView& list, IndexPath path) override;
  float heightForRowAtIndexPath(ListView& list, IndexPath path) override;

  const std::shared_ptr<ListView>& credits() const { return credits_; }
  const std::shared_ptr<ImageView>& logo() const { return logo_; }

 private:
  float ips_;
  std::shared_ptr<ListView> credits_;
  std::shared_ptr<ImageView> logo_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
