#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/garage/garage_side_panel.h"
#include "ui/scroll_view.h"

class Button;
class GarageUpgradeButton;
class ImageView;
class Label;

// The column the garage's upgrade and paint panels share: the dirt picture behind it, a paging list
// of pages 197 high (placed at multiples of that, paged by the list's 196) between an up and a down
// arrow, and the paging itself. The panel names its pages, rebuilds them and says what a page
// shows once the list settles on it.
class GarageColumnPanel : public GarageSidePanel, public ScrollViewDelegate {
 public:
  static constexpr double kPageSeconds = 0.3;
  // A page's size and the list's height, in ips.
  static constexpr float kPageWidth = 192;
  static constexpr float kPageHeight = 197;
  static constexpr float kListHeight = 196;

  explicit GarageColumnPanel(const Rect& frame);

  // Rebuilds the pages, opens on the panel's opening page arriving from the page above, and slides in.
  void show() override;

  // The page from the list's offset, clamped to the pages; the panel shows it, the arrows follow,
  // and the slide sound plays when it changed.
  void updatePage();
  // Animated paging: one page up or down (the slide sound, then updatePage at the end), and the
  // shown page arriving from one page above.
  void moveUp();
  void moveDown();
  void animateToCurrent();

  int displayedIndex() const { return displayed_index_; }
  const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<GarageUpgradeButton>& upButton() const { return upButton_; }
  const std::shared_ptr<GarageUpgradeButton>& downButton() const { return downButton_; }
  const std::vector<std::shared_ptr<View>>& pages() const { return pages_; }

  // A page's parts in the ips of its creation: a centred label (font 1 regular, 3 bold, no shadow)
  // and the blue action button centred 150 from the top.
  static std::shared_ptr<Label> pageLabel(float ips, float top, float height, int font, int size,
                                          const Color& color);
  static std::shared_ptr<Button> pageButton(float ips, const std::string& title);

  // ScrollViewDelegate.
  void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

 protected:
  // Rebuilds the panel's entries and pages (through placePages).
  virtual void rebuild() = 0;
  // The page to open on after a rebuild for show.
  virtual int openingPage() const = 0;
  // What the page settled on shows outside the list (bars, the car's paint).
  virtual void showPage(int page) = 0;

  // Replaces the list's pages.
  void placePages(std::vector<std::shared_ptr<View>> pages);
  // The page the list's offset stands on now (clamped; 0 without pages).
  int pageFromOffset() const;
  View* backdrop() override;

  int displayed_index_ = 0;

 private:
  void pageTo(int page);
  std::weak_ptr<GarageColumnPanel> weakColumn();

  std::shared_ptr<ImageView> bg_;
  std::shared_ptr<ScrollView> scrollView_;
  std::shared_ptr<GarageUpgradeButton> upButton_;
  std::shared_ptr<GarageUpgradeButton> downButton_;
  std::vector<std::shared_ptr<View>> pages_;
};
