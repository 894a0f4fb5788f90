#pragma once

#include <memory>
#include <string>

#include "platform/foundation/json_fwd.h"
#include "ui/list_view.h"

class Label;

// A row of the season's standings in the championship qualification table: the event's number in a
// round badge, its title, and the player's place and points in it (or its state). Main thread only.
class ChampionshipsAlertCell : public ListCell {
 public:
  static constexpr const char* kReuseIdentifier = "chaCell";

  ChampionshipsAlertCell();

  // The row's height on this device: 28 phone points, 40 tablet points.
  static float rowHeight();
  // The place column of a standings row: the place of a finished rally, "NEW" or "NOT QUALIFIED"
  // for an unfinished one by whether it is unlocked, "COMPLETED" or "DNF" for a duel; empty for any
  // other kind of event.
  static std::string placeText(const Json& row);
  // The points column: "%d POINTS" for a finished rally, else empty.
  static std::string pointsText(const Json& row);

  // Shows the standings row ("index", "type", "title", "unlocked", and "position" and "points" or
  // "completed").
  void setRowData(const Json& row);

  const std::shared_ptr<Label>& indexLabel() const { return indexLabel_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<Label>& posLabel() const { return posLabel_; }
  const std::shared_ptr<Label>& pointsLabel() const { return pointsLabel_; }

 private:
  std::shared_ptr<Label> indexLabel_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> posLabel_;
  std::shared_ptr<Label> pointsLabel_;
};
