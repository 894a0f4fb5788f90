/*
 * Hooks a car's skid marks, dust, headlight beams and rain into the race step and the drawing of a
 * view. The two "after" functions advance skid marks and rain in the fixed step. In each drawn
 * view car_effects_before_scene must run before car_effects_draw_late, because it writes the
 * buffers from which beams and rain are then drawn. The rain pointer stays null in a dry race and
 * is tested before use, while the step and draw functions use skid marks, beams and dust without a
 * test.
 */
#include "common/race_car_effects/car_effects.h"

#include <cstring>

#include "common/gfx/gfx_state.h"
#include "common/particles/particle_emitter.h"
#include "common/physics/raycast_vehicle.h"
#include "common/physics/rigid_body.h"
#include "common/race_car/race_car.h"
#include "common/race_car_effects/headlight_beams.h"
#include "common/race_car_effects/rain_effect.h"
#include "common/race_car_effects/skidmarks.h"
#include "common/resources/daytime.h"
#include "common/resources/theme.h"

namespace {

constexpr int32_t kRainWeather = 2;

// Rotates v by the quaternion q, stored x, y, z, w, without building a matrix; q must have unit
// length or the result is scaled. For q = (0, 0, 0.7071, 0.7071) and v = (1, 0, 0), t is (0,
// 1.4142, 0) and the result (0, 1, 0), a quarter turn about z.
Vector3 rotate(const float q[4], const Vector3& v) {
  const Vector3 u{q[0], q[1], q[2]};
  const Vector3 t = phys_cross(u, v) * 2.0f;
  return v + t * q[3] + phys_cross(u, t);
}

// The chase camera's view of the drawn car: from the eye above and behind it toward the car, with the
// horizontal perpendicular of the viewing direction as the right axis.
void chase_view(const RaceCar* car, float view[16]) {
  const ChaseCamera& camera = car->camera;
  const Vector3 target = car->pose_position;
  const Vector3 o = rotate(camera.orientation, Vector3{0, camera.height, camera.distance});
  // Only x and y are relative to the car; the eye's height is the rotated offset's own z, so it
  // does not follow the car up or down.
  const Vector3 eye{target.x + o.x, target.y + o.y, o.z};
  const Vector3 f = phys_normalized(target - eye);
  const Vector3 r = phys_normalized(phys_cross(f, Vector3{0, 0, 1}));
  const Vector3 u = phys_cross(r, f);
  // Column by column, as GL reads it. The view looks along its negative z axis, hence the negated
  // f, and the last column moves the eye to the origin.
  const float m[16] = {r.x,
                       u.x,
                       -f.x,
                       0,
                       r.y,
                       u.y,
                       -f.y,
                       0,
                       r.z,
                       u.z,
                       -f.z,
                       0,
                       -phys_dot(r, eye),
                       -phys_dot(u, eye),
                       phys_dot(f, eye),
                       1};
  std::memcpy(view, m, sizeof m);
}

// The dust of the drawn frame: moved on by the race time since the frame before (none while the race
// stands), whatever the frame rate; emitted at the wheels' ground points (a wheel in the air at its
// centre) moved with the drawn chassis, sorted along the chase camera's view.
void dust_update(RaceCar* car) {
  // Only the position is carried over to the wheels; no rotation is applied.
  const Vector3 shift = car->pose_position - car_chassis(car)->world_transform.origin;
  float wheels[4][3];
  for (int k = 0; k < 4; ++k) {
    const WheelInfo& wheel = car->vehicle->wheels[k];
    const Vector3 p = (wheel.in_contact ? wheel.contact_point : wheel.world_transform.origin) + shift;
    wheels[k][0] = p.x;
    wheels[k][1] = p.y;
    wheels[k][2] = p.z;
  }
  const ChaseCamera& camera = car->camera;
  // The view matrix holds the negated viewing direction in elements 2, 6 and 10, as chase_view
  // writes it.
  const float forward[3] = {-camera.view[2], -camera.view[6], -camera.view[10]};
  const float motion[2] = {car->dynamics.velocity[0], car->dynamics.velocity[1]};
  const float seconds = car->dust_seconds;
  // Cleared once taken, so the same race time cannot move the dust twice.
  car->dust_seconds = 0;
  car->dust->update(camera.view, camera.eye, forward, wheels[0], wheels[1], wheels[2], wheels[3], seconds,
                    motion);
}

}  // namespace

void car_effects_create(RaceCar* car) {
  car->skidmarks = new SkidmarkTrail;
  skidmarks_create(car->skidmarks);
  car->beams = new HeadlightBeams;
  headlight_beams_create(car->beams);
  // Without a theme there is no name to choose rain or snow by, so rain stays null.
  if (current_weather == kRainWeather && current_theme) {
    car->rain = new RainEffect;
    rain_create(car->rain, current_theme->name);
  }
}

// Each effect frees its GL objects before its record is deleted, since the record holds their
// names. The null tests and the final resets let this run on a car without effects, or twice.
void car_effects_destroy(RaceCar* car) {
  if (car->skidmarks) skidmarks_destroy(car->skidmarks);
  delete car->skidmarks;
  if (car->beams) headlight_beams_destroy(car->beams);
  delete car->beams;
  if (car->rain) rain_destroy(car->rain);
  delete car->rain;
  car->skidmarks = nullptr;
  car->beams = nullptr;
  car->rain = nullptr;
}

void car_effects_after_physics(RaceCar* car, float drift) { skidmarks_update(car->skidmarks, car, drift); }

void car_effects_after_camera(RaceCar* car, const float projection[16]) {
  if (!car->rain) return;
  // The projection and the chase view must both be in place before rain_step, which reads the
  // frustum corners from gfx_state.
  std::memcpy(gfx_state.projection, projection, sizeof gfx_state.projection);
  float view[16];
  chase_view(car, view);
  gfx_set_camera(view);
  rain_step(car->rain);
}

void car_effects_before_scene(RaceCar* car) {
  dust_update(car);
  const Transform& chassis = car_chassis(car)->world_transform;
  // The chassis's local y axis is its forward direction.
  headlight_beams_update(car->beams, chassis.origin, phys_transform_direction(chassis, Vector3{0, 1, 0}));
  if (car->rain) {
    rain_upload(car->rain,
                Vector3{gfx_state.eye_position[0], gfx_state.eye_position[1], gfx_state.eye_position[2]});
  }
}

void car_effects_draw_ground(const RaceCar* car) { skidmarks_draw(car->skidmarks); }

void car_effects_draw_dust(RaceCar* car) { car->dust->draw(); }

void car_effects_draw_late(RaceCar* car) {
  headlight_beams_draw(car->beams);
  if (car->rain) rain_draw(car->rain);
}
