/*
 * Runs a particle system whose particles are subviews, stepped by a display link. Each frame()
 * drops expired particles, moves the rest, then births new ones through emit(). updateClock()
 * creates the link when a setter or a frame finds work, and drops it once nothing emits and no
 * particle is left. owed_ runs parallel to cells_, so the two must change together.
 */
#include "ui/emitter_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/display_link.h"
#include "ui/image_view.h"
#include "ui/ui_image.h"
#include "ui/ui_run_loop.h"

EmitterView::EmitterView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void EmitterView::setBirthRate(float rate) {
  birth_rate_ = rate;
  updateClock();
}

void EmitterView::setEmitterCells(std::vector<std::shared_ptr<EmitterCell>> cells) {
  cells_ = std::move(cells);
  owed_.assign(cells_.size(), 0);
  updateClock();
}

void EmitterView::updateClock() {
  bool emitting = birth_rate_ > 0 && std::any_of(cells_.begin(), cells_.end(),
                                                 [](const auto& cell) { return cell->birthRate > 0; });
  // Particles in flight keep the link going after emission stops, so they can finish.
  if (!emitting && particles_.empty()) {
    if (link_) link_->invalidate();
    link_.reset();
    return;
  }
  if (link_) return;
  // Starting from now keeps idle time out of the first step, which would otherwise birth a burst.
  last_frame_ = ui_run_loop().now();
  link_ = DisplayLink::create(
      weak_from_this(), [this](DisplayLink& link) { frame(link.timestamp()); }, ui_run_loop());
}

// Even between value - range and value + range: spread(2, 0.5) gives 1.5 to 2.5.
float EmitterView::spread(float value, float range) {
  return value + range * std::uniform_real_distribution<float>(-1, 1)(random_);
}

void EmitterView::frame(double time) {
  auto keep = shared_from_this();
  float dt = static_cast<float>(std::max(time - last_frame_, 0.0));
  last_frame_ = time;
  std::erase_if(particles_, [dt](Particle& p) {
    p.age += dt;
    if (p.age < p.lifetime) return false;
    p.view->removeFromSuperview();
    return true;
  });
  for (Particle& p : particles_) {
    p.velocity = p.velocity + p.acceleration * dt;
    p.position = p.position + p.velocity * dt;
    p.alpha += p.alphaSpeed * dt;
    p.angle += p.spin * dt;
    p.scale = std::max(p.scale + p.scaleSpeed * dt, 0.0f);
    show(p);
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    // The fraction carries over between frames: 30 a second at 1/60 s owes 0.5 a frame, so one
    // particle every second frame.
    owed_[i] += cells_[i]->birthRate * birth_rate_ * dt;
    for (; owed_[i] >= 1; owed_[i] -= 1) emit(*cells_[i]);
  }
  updateClock();
}

void EmitterView::emit(const EmitterCell& cell) {
  Particle p;
  p.lifetime = spread(cell.lifetime, cell.lifetimeRange);
  if (!cell.contents || p.lifetime <= 0) return;
  std::uniform_real_distribution<float> unit(0, 1);
  p.position = emitter_position_;
  if (emitter_shape_ == EmitterShape::Circle) {
    // Evenly over the disc.
    float radius = emitter_size_.width / 2 * std::sqrt(unit(random_));
    float turn = 2 * std::numbers::pi_v<float> * unit(random_);
    p.position = p.position + Point{radius * std::cos(turn), radius * std::sin(turn)};
  } else if (emitter_shape_ == EmitterShape::Rectangle) {
    p.position = p.position + Point{emitter_size_.width * (unit(random_) - 0.5f),
                                    emitter_size_.height * (unit(random_) - 0.5f)};
  }
  // The range is the full width here, unlike in spread(): a range of 1 turns at most 0.5 either
  // way.
  float direction = cell.emissionLongitude + cell.emissionRange * (unit(random_) - 0.5f);
  float speed = spread(cell.velocity, cell.velocityRange);
  p.velocity = {speed * std::cos(direction), speed * std::sin(direction)};
  p.acceleration = {cell.xAcceleration, cell.yAcceleration};
  p.alpha = spread(cell.color.a, cell.alphaRange);
  p.alphaSpeed = cell.alphaSpeed;
  p.spin = spread(cell.spin, cell.spinRange);
  p.scale = std::max(spread(cell.scale, cell.scaleRange), 0.0f);
  p.scaleSpeed = cell.scaleSpeed;
  p.view = std::make_shared<ImageView>(cell.contents->imageWithRenderingMode(ImageRenderingMode::Template));
  // The tint is opaque because the colour's alpha goes into p.alpha, which show() applies to the
  // view.
  p.view->setTintColor({cell.color.r, cell.color.g, cell.color.b, 1});
  show(p);
  addSubview(p.view);
  particles_.push_back(std::move(p));
}

void EmitterView::show(Particle& p) {
  p.view->setCenter(p.position);
  p.view->setTransform(AffineTransform::rotation(p.angle).concat(AffineTransform::scale(p.scale, p.scale)));
  // Only the shown alpha is clamped: 1.2 fading by 0.5 a second stays opaque for 0.4 s.
  p.view->setAlpha(std::clamp(p.alpha, 0.0f, 1.0f));
}
