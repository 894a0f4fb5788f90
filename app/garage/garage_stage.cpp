/*
 * Forwards each call of the stage interface to the engine's garage functions. The class has no
 * fields and those functions take no handle, so all its instances drive the same scene.
 */
#include "app/garage/garage_stage.h"

#include "common/garage/garage_scene.h"
#include "common/gfx/gfx_state.h"

namespace {

class EngineGarageStage : public GarageStage {
 public:
  void init(std::weak_ptr<GarageSceneDelegate> delegate, const Json& model,
            const std::string& paint) override {
    garage_init_scene(std::move(delegate), model, paint.c_str());
  }
  void setCar(const Json& model, const std::string& paint, bool previous) override {
    if (previous)
      garage_set_car_previous(model, paint.c_str());
    else
      garage_set_car(model, paint.c_str());
  }
  void setPaintTexture(const std::string& texture) override { garage_set_paint_texture(texture.c_str()); }
  void draw(int pixelWidth, int pixelHeight, float scale, float angle) override {
    gfx_set_viewport(pixelWidth, pixelHeight, scale);
    garage_turn_camera(angle);
    // Colour and depth are cleared before drawing; depth left from the last frame could hide parts
    // of this one.
    gfx_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    garage_draw_scene();
  }
  void free() override { garage_free_scene(); }
};

}  // namespace

std::unique_ptr<GarageStage> garage_engine_stage() { return std::make_unique<EngineGarageStage>(); }
