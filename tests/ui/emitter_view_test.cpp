/*
 * Checks the particles of an emitter view by running the test loop's clock and reading the view's
 * subviews, one image view per particle. One test follows a burst statistically, from birth rate
 * to the last fade. The other follows a single particle and compares it with the motion its cell
 * describes.
 */
#include "ui/emitter_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/ui/ui_test_loop.h"
#include "ui/image_view.h"
#include "ui/ui_image.h"

namespace {

std::shared_ptr<UIImage> dot() {
  std::vector<uint8_t> rgba(4 * 4 * 4, 255);
  return UIImage::imageWithRGBA(rgba.data(), 4, 4, 1);
}

class EmitterViewTest : public UiLoopTest {
 protected:
  std::shared_ptr<EmitterView> view = std::make_shared<EmitterView>(rect_make(0, 0, 100, 40));
};

TEST_F(EmitterViewTest, ShortBurstEmitsAtTheRateThenItsParticlesFadeAndGo) {
  auto cell = std::make_shared<EmitterCell>();
  cell->contents = dot();
  cell->color = Color::rgba(0.6f, 0.5f, 0.9f, 1);
  cell->birthRate = 10;
  cell->lifetime = 0.8f;
  cell->lifetimeRange = 0.1f;
  cell->velocity = 490;
  cell->velocityRange = 100;
  cell->emissionRange = 6.283f;
  cell->alphaSpeed = -1;
  view->setEmitterPosition({50, 20});
  view->setEmitterSize({15, 15});
  view->setEmitterShape(EmitterShape::Circle);
  view->setBirthRate(13);
  view->setEmitterCells({cell});
  // The two rates multiply: 10 from the cell times 13 from the view is 130 a second, or 19.5
  // particles in 0.15 s.
  loop.advance(0.15);
  // Stops new births while living particles run on, so from here the count can only fall.
  view->setBirthRate(0);
  EXPECT_NEAR(view->particleCount(), 130 * 0.15, 1.5);
  EXPECT_EQ(view->subviews().size(), static_cast<size_t>(view->particleCount()));

  loop.advance(0.3);
  int outside = 0;
  for (const auto& particle : view->subviews()) {
    Point c = particle->center();
    if (c.x < 0 || c.x > 100 || c.y < 0 || c.y > 40) ++outside;  // they fly past the bounds
    // Each particle is now at least 0.3 s old and loses 1 of alpha a second, which leaves about
    // 0.7 at most.
    EXPECT_LT(particle->alpha(), 0.8f);
    EXPECT_EQ(std::static_pointer_cast<ImageView>(particle)->tintColor(), Color::rgba(0.6f, 0.5f, 0.9f, 1));
  }
  EXPECT_GT(outside, 10);

  // 0.3 + 0.6 s since the last birth reaches the longest life, 0.8 + 0.1 s.
  loop.advance(0.6);  // past the longest life
  EXPECT_EQ(view->particleCount(), 0);
  EXPECT_TRUE(view->subviews().empty());
}

TEST_F(EmitterViewTest, ParticleMovesTurnsAndGrowsByItsCell) {
  auto cell = std::make_shared<EmitterCell>();
  cell->contents = dot();
  cell->birthRate = 60;  // one in the first frame
  cell->lifetime = 5;
  cell->velocity = 100;
  cell->emissionLongitude = 0;  // to the right
  cell->yAcceleration = 100;    // falling
  cell->spin = 2;
  cell->scaleSpeed = 0.5f;
  view->setEmitterPosition({10, 10});
  view->setEmitterCells({cell});
  loop.advance(1.0 / 60);
  view->setBirthRate(0);
  ASSERT_EQ(view->particleCount(), 1);
  auto particle = view->subviews().front();
  EXPECT_EQ(particle->center(), (Point{10, 10}));
  loop.advance(1.0);
  Point c = particle->center();
  // After 1 s at 100 points a second x is 10 + 100. The tolerance of 2 leaves room for one frame
  // of travel, about 1.7 points.
  EXPECT_NEAR(c.x, 110, 2);
  EXPECT_NEAR(c.y, 10 + 0.5f * 100, 3);
  AffineParts parts = affine_decompose(particle->transform());
  EXPECT_NEAR(parts.rotation, 2, 0.05f);
  EXPECT_NEAR(parts.sx, 1.5f, 0.02f);
}

}  // namespace
