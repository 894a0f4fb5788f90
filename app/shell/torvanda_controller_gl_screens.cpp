// The game's own race, garage and editor controllers, as the switches make them.
#include "app/editor/editor_window.h"
#include "app/garage/garage_view_controller.h"
#include "app/race/race_view_controller.h"
#include "app/shell/torvanda_controller.h"

TorvandaController::GLScreenMakers TorvandaController::gameGLScreenMakers(KeyValueStore& settings) {
  GLScreenMakers makers;
  makers.race = [](const Json& options) { return RaceViewController::create(options); };
  makers.garage = [](const Json& options) { return std::make_shared<GarageViewController>(options); };
  makers.editor = [&settings](const Json& options) {
    return std::make_shared<EditorWindowController>(options, settings);
  };
  return makers;
}
