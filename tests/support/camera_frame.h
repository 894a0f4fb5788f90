#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A frame of the race's 3-D programs drawn into a render target of its own from a camera.
struct CameraFrame {
  std::vector<uint8_t> rgba;  // top row first
  float view_projection[16];
};

struct CameraShot {
  int width, height;
  float fov_degrees, near, far;
  float clear[3];  // the background's colour
};

// Clears a width x height target, puts the camera at eye looking at target (z up) into every race
// program (as the chase camera does), runs draw and reads the frame back.
CameraFrame test_draw_camera_frame(const CameraShot& shot, const float eye[3], const float target[3],
                                   const std::function<void()>& draw);
