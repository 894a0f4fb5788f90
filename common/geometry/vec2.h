#pragma once

// A point or vector in the ground plane (x, y; z points up, so a positive cross product turns
// counter-clockwise as seen from above).
struct Vec2 {
  float x;
  float y;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float vec2_dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float vec2_cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
