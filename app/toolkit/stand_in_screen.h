#pragma once

#include <memory>
#include <string>

#include "app/toolkit/td_screen.h"
#include "platform/foundation/json_fwd.h"

class Label;

// The common body of the screens that stand in for those the game does not have yet: their class
// name in large letters, a line of detail under it (the event or track they were opened for), and a
// BACK button that sends the root controller's back action (the way back until the menu status bar
// exists). Like every screen, show ends the switch with the shell's hideTransition.
class StandInScreen : public TDScreen {
 public:
  StandInScreen(const Rect& frame, const std::string& name, bool backButton = true);

  void show() override;

  const std::string& name() const { return name_; }
  std::string detail() const;
  void setDetail(const std::string& detail);

 private:
  std::string name_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<Label> detailLabel_;
};

// The rectangle of the whole screen (0, 0, w, h).
Rect stand_in_full_screen();

// A line naming the dictionary a stand-in was opened for: its "name", else its "event_key", else
// its "id"; empty for none.
std::string stand_in_describe(const Json& dictionary);
