#pragma once

#include <chrono>
#include <vector>

// Where mixed sound goes: an SDL audio device, or a silent sink that consumes sound at the same
// pace when there is no device (SDL_AUDIODRIVER=dummy, or a device that will not open).
using AudioRenderFn = void (*)(void* user, float* mono_out, int frames);

struct AudioOutput {
  unsigned device = 0;  // SDL_AudioDeviceID; 0 for the silent sink
  bool sdl_audio_started = false;
  int rate = 0;
  AudioRenderFn render = nullptr;
  void* user = nullptr;
  std::vector<float> scratch;
  std::chrono::steady_clock::time_point last_advance;
};

// Opens the output at its mixing rate (`rate` is set); the device is opened paused.
void audio_output_open(AudioOutput* output, AudioRenderFn render, void* user);

// Lets the device call `render` from its own thread from now on.
void audio_output_start(AudioOutput* output);

// For the silent sink: renders the wall time since the last call (at most half a second) and
// drops it, so one-shot sounds end as they would on a device. Does nothing with a device.
void audio_output_advance(AudioOutput* output);

bool audio_output_is_silent(const AudioOutput& output);

void audio_output_close(AudioOutput* output);
