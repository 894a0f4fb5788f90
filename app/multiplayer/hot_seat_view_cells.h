#pragma once

#include <functional>
#include <memory>

#include "app/multiplayer/party_play.h"
#include "ui/list_view.h"

class CareerCardFocus;
class Label;

// The rows of the hot-seat lobby's players table (phone and tablet sizes).

// The only row of an empty party: a dark box asking for at least two players.
class HotSeatScreenEmptyCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "emptyCell";
  static constexpr const char* kText = "Add at least 2 players";
  HotSeatScreenEmptyCell();
  const std::shared_ptr<Label>& label() const { return label_; }

 private:
  std::shared_ptr<Label> label_;
};

// The row after the players while there is room for another: how to edit one.
class HotSeatScreenVoidCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "voidCell";
  static constexpr const char* kText = "Tap player to edit/delete";
  HotSeatScreenVoidCell();
  const std::shared_ptr<Label>& label() const { return label_; }

 private:
  std::shared_ptr<Label> label_;
};

// One player: place, nickname and points in a dark box that turns white while touched or focused by
// the keyboard or a game controller, whose press calls the row's press action.
class HotSeatScreenPlayerCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "playerCell";
  HotSeatScreenPlayerCell();

  // The index is the row's; it is not shown.
  void setPlayer(const PartyPlayer& player, int index);
  // Clicks and turns white when touched.
  void setHighlighted(bool highlighted) override;
  void setOnPress(std::function<void()> press);

  const std::shared_ptr<View>& box() const { return v_; }
  const std::shared_ptr<Label>& numberLabel() const { return numberLabel_; }
  const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<Label>& pointsLabel() const { return pointsLabel_; }
  const std::shared_ptr<CareerCardFocus>& focus() const { return focus_; }

 private:
  void showTouched(bool touched);

  std::shared_ptr<View> v_;
  std::shared_ptr<Label> numberLabel_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<Label> pointsLabel_;
  std::shared_ptr<CareerCardFocus> focus_;
};

// Whether the lobby lays out as on a phone.
bool hot_seat_lobby_is_phone();
