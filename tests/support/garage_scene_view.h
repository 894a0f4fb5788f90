#pragma once

#include <memory>
#include <string>

#include "common/utils/json_fwd.h"
#include "ui/gl_view.h"
#include "ui/ui_image.h"

// The garage scene in a GL view as the garage screen shows it: each frame turns the camera to the
// view's angle, clears to a colour no picture of the scene holds, and draws the scene.

constexpr float kGarageClear[3] = {1, 0, 1};  // magenta

class GarageSceneDrawer : public GLViewDelegate {
 public:
  void drawInRect(GLView& view, const Rect& rect) override;
  float angle = 0;
  int frames = 0;
};

// A GL view of the size in points (scale 2) that draws the scene, with multisampling as asked.
struct GarageSceneView {
  GarageSceneView(float width, float height, bool multisample);
  // Draws one frame at the orbit angle through the view tree's compositor and returns it; a picture
  // that a test should keep is saved as "test_pictures/<name>.png" when name is not empty.
  std::shared_ptr<UIImage> frame(float angle, const std::string& name = "");

  std::shared_ptr<GarageSceneDrawer> drawer;
  std::shared_ptr<GLView> view;
};

// The bundle fleet's description of a car ("model").
const Json& garage_fleet_model(const std::string& car_key);
