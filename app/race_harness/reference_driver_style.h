#pragma once

// How the driver takes the bends: careful by default.
struct ReferenceDriverStyle {
  // The share of the car's yaw that the bends may ask for at speed: the rest is left for sliding and
  // for getting back on the line.
  float bend_yaw_share = 0.5f;
  // The slip angle (radians, between the car's heading and its course) under which the gas joins a
  // turning wheel: gas with a turning wheel makes the car slide more each step.
  float gas_slip = 0.1f;
};
