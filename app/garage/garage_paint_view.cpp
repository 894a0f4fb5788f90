/*
 * Keeps a copy of the car's sorted paints and builds one page for each, so a page's index is also
 * its paint's position in that copy. Settling on a page previews its paint through the parent;
 * activating one stores it through the parent, rebuilds the pages and leaves the paint state.
 */
#include "app/garage/garage_paint_view.h"

#include "app/garage/garage_paint_view_skin.h"
#include "app/garage/garage_panel_parent.h"
#include "app/player/player_json.h"
#include "app/player/td_fleet.h"
#include "app/player/td_player.h"
#include "platform/base/json.h"

GaragePaintView::GaragePaintView(const Rect& frame)
    : GarageColumnPanel(frame), paints_(std::make_unique<Json>(Json::array())) {}

// Defined here because deleting the Json behind the unique_ptr needs its complete type.
GaragePaintView::~GaragePaintView() = default;

void GaragePaintView::update() {
  // Stays 0 when no paint matches, so the list then opens on its first page.
  selected_index_ = 0;
  std::shared_ptr<GaragePanelParent> owner = parent();
  if (!owner) return;
  const Json& car = owner->car();
  *paints_ = TDFleet::fleet().sortedPaintsOnCar(car);
  if (!paints_->is_array()) *paints_ = Json::array();
  const std::string active =
      TDPlayer::currentPlayer().getActivePaintOnCar(json_text(json_member(car, "car_key")).value_or(""));
  // The panel owns its pages, so they point back weakly; a strong pointer would keep both alive
  // for good.
  std::weak_ptr<GaragePaintView> weak = std::static_pointer_cast<GaragePaintView>(shared_from_this());
  std::vector<std::shared_ptr<View>> pages;
  for (size_t i = 0; i < paints_->size(); ++i) {
    const Json& paint = (*paints_)[i];
    const bool isActive = json_text(json_member(paint, "paint_key")) == active;
    if (isActive) selected_index_ = static_cast<int>(i);
    auto page = std::make_shared<GaragePaintViewSkin>(paint, isActive, static_cast<int>(i));
    page->setParent(weak);
    pages.push_back(std::move(page));
  }
  placePages(std::move(pages));
}

void GaragePaintView::showPage(int page) {
  if (std::shared_ptr<GaragePanelParent> owner = parent())
    owner->previewCarPaint((*paints_)[static_cast<size_t>(page)]);
}

void GaragePaintView::activatePaint(int index) {
  std::shared_ptr<GaragePanelParent> owner = parent();
  // The sign is checked before the cast, which would turn -1 into a huge position.
  const Json* paint = index >= 0 ? json_element(*paints_, static_cast<size_t>(index)) : nullptr;
  if (!owner || !paint) return;
  // Must come before update(), which replaces the array that paint points into.
  owner->selectCarPaint(*paint);
  update();
  owner->back();
}
