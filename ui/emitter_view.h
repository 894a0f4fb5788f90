#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/view.h"

class DisplayLink;
class ImageView;
class UIImage;

// What one kind of particle looks like and how it moves. Ranges spread a value evenly by up to
// that much either way; speeds change a value per second of the particle's life. Angles in
// radians, distances in points, y downwards.
struct EmitterCell {
  std::string name;
  std::shared_ptr<UIImage> contents;  // only its alpha counts: drawn in `color`
  Color color = Color::white(1, 1);
  float birthRate = 0;  // particles per second
  float lifetime = 0, lifetimeRange = 0;
  float velocity = 0, velocityRange = 0;
  float xAcceleration = 0, yAcceleration = 0;
  // The direction particles leave in: `emissionRange` wide about `emissionLongitude` (0: right).
  float emissionLongitude = 0, emissionRange = 0;
  float alphaRange = 0, alphaSpeed = 0;
  float spin = 0, spinRange = 0;
  float scale = 1, scaleRange = 0, scaleSpeed = 0;
};

enum class EmitterShape { Point, Circle, Rectangle };

// A view that throws out image particles from its emitter on the UI run loop's clock: each cell
// births particles at its rate times the view's, and every particle flies, turns, scales and
// fades by its cell until its life runs out. Particles are subviews and may fly outside the
// bounds; they take no touches. Setting the view's birth rate to 0 stops the emission and lets
// the particles in flight finish.
class EmitterView : public View {
 public:
  explicit EmitterView(const Rect& frame = {});

  Point emitterPosition() const { return emitter_position_; }
  void setEmitterPosition(Point position) { emitter_position_ = position; }
  Size emitterSize() const { return emitter_size_; }
  void setEmitterSize(Size size) { emitter_size_ = size; }
  EmitterShape emitterShape() const { return emitter_shape_; }
  void setEmitterShape(EmitterShape shape) { emitter_shape_ = shape; }

  // Multiplies every cell's birth rate.
  float birthRate() const { return birth_rate_; }
  void setBirthRate(float rate);

  // Cells are shared with the caller, who may change them while the view runs.
  const std::vector<std::shared_ptr<EmitterCell>>& emitterCells() const { return cells_; }
  void setEmitterCells(std::vector<std::shared_ptr<EmitterCell>> cells);

  int particleCount() const { return static_cast<int>(particles_.size()); }

 private:
  struct Particle {
    std::shared_ptr<ImageView> view;
    Point position, velocity, acceleration;
    float age = 0, lifetime = 0;
    float alpha = 1, alphaSpeed = 0;
    float angle = 0, spin = 0;
    float scale = 1, scaleSpeed = 0;
  };

  // Runs the frames while there is something to emit or to move.
  void updateClock();
  void frame(double time);
  void emit(const EmitterCell& cell);
  void show(Particle& particle);
  float spread(float value, float range);

  Point emitter_position_;
  Size emitter_size_;
  EmitterShape emitter_shape_ = EmitterShape::Point;
  float birth_rate_ = 1;
  std::vector<std::shared_ptr<EmitterCell>> cells_;
  std::vector<float> owed_;  // particles each cell is owed since the last frame
  std::vector<Particle> particles_;
  std::mt19937 random_{0x5eed};
  std::shared_ptr<DisplayLink> link_;
  double last_frame_ = -1;
};
