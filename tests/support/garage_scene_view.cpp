/*
 * Renders the garage scene to pictures for tests. A call to frame stores the angle in the drawer,
 * and rendering the view calls back into drawInRect, which reads that angle and counts the frame.
 */
#include "tests/support/garage_scene_view.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/player/td_fleet.h"
#include "common/garage/garage_scene.h"
#include "common/gfx/gfx_state.h"
#include "ui/view_snapshot.h"

void GarageSceneDrawer::drawInRect(GLView& /*view*/, const Rect& /*rect*/) {
  garage_turn_camera(angle);
  gl.ClearColor(kGarageClear[0], kGarageClear[1], kGarageClear[2], 1);
  gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  garage_draw_scene();
  ++frames;
}

GarageSceneView::GarageSceneView(float width, float height, bool multisample)
    : drawer(std::make_shared<GarageSceneDrawer>()),
      view(std::make_shared<GLView>(rect_make(0, 0, width, height))) {
  view->setDelegate(drawer);
  // The same scale as in frame's render call: a view of 100 by 50 points draws 200 by 100 pixels.
  view->setContentScaleFactor(2);
  view->setDrawableMultisample(multisample);
}

std::shared_ptr<UIImage> GarageSceneView::frame(float angle, const std::string& name) {
  drawer->angle = angle;
  view->setNeedsDisplay();
  std::shared_ptr<UIImage> image = view_render_to_image(*view, 2);
  if (!name.empty()) {
    // Relative to the working directory; an existing folder is no error.
    std::filesystem::create_directories("test_pictures");
    image->writePNG("test_pictures/" + name + ".png");
  }
  return image;
}

const Json& garage_fleet_model(const std::string& car_key) { return TDFleet::fleet().car(car_key)["model"]; }
