#pragma once

#include <memory>
#include <string>

#include "common/utils/json_fwd.h"

class GarageSceneDelegate;

// What the garage screen asks of its 3D scene. The game's scene is the engine's garage module on
// the shared GL context; tests of the screen's behaviour give one that only records. Main (GL)
// thread only.
class GarageStage {
 public:
  virtual ~GarageStage() = default;
  // Builds the room and the car of the description in the paint.
  virtual void init(std::weak_ptr<GarageSceneDelegate> delegate, const Json& model,
                    const std::string& paint) = 0;
  // Replaces the car, then tells the delegate enableGui; `previous` for the left arrow.
  virtual void setCar(const Json& model, const std::string& paint, bool previous) = 0;
  // The car's body shows the texture.
  virtual void setPaintTexture(const std::string& texture) = 0;
  // One frame of `pixelWidth` x `pixelHeight` pixels at `scale`, the camera turned by `angle`.
  virtual void draw(int pixelWidth, int pixelHeight, float scale, float angle) = 0;
  // Teardown of everything the scene loaded.
  virtual void free() = 0;
};

// The engine's garage scene.
std::unique_ptr<GarageStage> garage_engine_stage();
