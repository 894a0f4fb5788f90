#pragma once

// Camera matrices for scenes drawn by tests, column-major.

// Perspective with a vertical field of view.
void test_perspective(float fov_degrees, float aspect, float near, float far, float m[16]);

// The view from eye towards target with z up.
void test_look_at(const float eye[3], const float target[3], float m[16]);
