#pragma once

#include <memory>

#include "app/shell/gl_screen_controller.h"
#include "platform/foundation/json_fwd.h"
#include "ui/gl_view_controller.h"

class Button;

// Stands in for the garage until its 3D scene and menus exist: a GL screen with the garage's name, a
// BACK button and, when a race follows ({"race_options": RaceOptions}), a RACE button that asks the
// root controller for that race. It ends the switch that showed it and shows the status bar when it
// comes on screen; back leaves it (a test race back to the editor that tested it); its destruction
// posts "garageDealloc". Main thread only.
class GarageViewController : public GLViewController, public GarageScreenController {
 public:
  explicit GarageViewController(const Json& options);
  ~GarageViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void drawInRect(GLView& view, const Rect& rect) override;

  // GarageScreenController.
  void activate() override;
  void deactivate() override;
  void cleanup() override;
  std::shared_ptr<View> screenView() override { return view(); }
  // Ignored during a switch. A test race of the editor (race type 1, "on_close_action" 1) reopens
  // the editor on its track with "test_race_cancelled"; anything else closes the garage.
  void back() override;

  // The race the RACE button asks for (null: none, and no button).
  const Json& raceOptions() const;
  const std::shared_ptr<Button>& raceButton() const { return raceButton_; }
  void raceButtonTapped();

 private:
  std::unique_ptr<Json> raceOptions_;
  std::shared_ptr<Button> raceButton_;
};
