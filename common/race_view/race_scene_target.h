#pragma once

#include "platform/gl/gl_api.h"

// The race's 3-D scene drawn at fewer pixels than the drawable's and scaled up to it, so that the
// fill of the ground, roads and effects, most of a frame's cost on a software rasteriser, shrinks with
// the square of the scale, while the HUD and minimap, drawn afterwards, keep the drawable's pixels.
// Main (GL) thread only.

// The scene's pixels per drawable pixel, clamped to [kRaceSceneScaleMin, 1] (1, the start: the scene
// is drawn straight into the drawable).
constexpr float kRaceSceneScaleMin = 0.25f;
void race_set_scene_scale(float scale);
float race_scene_scale();

// With a scale below 1: binds the scene's target, the viewport's size at the scale (made again when
// that size changes), and answers true; else leaves the drawable bound and answers false.
bool race_scene_target_begin(const GLint viewport[4]);

// Leaves the scene's target and draws its picture over the viewport, bilinearly filtered and opaque
// (alpha 1, whatever the scene's passes left in the target).
void race_scene_target_end(const GLint viewport[4]);

// Frees the target and its quad (a race's end).
void race_scene_target_free();
