/*
 * Drives a render function that produces mono float frames, either from SDL's audio thread or from
 * the caller's own loop. Opening tries a device first and falls back to the silent sink, which is
 * marked by device 0; starting then matters for a device and advancing for the sink. Both paths
 * render into the same scratch buffer. SDL keeps a pointer to the AudioOutput, so that object must
 * stay in place until it is closed.
 */
#include "platform/audio/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/log.h"

namespace {

constexpr int kSilentRate = 44100;
constexpr int kDeviceChannels = 2;

void output_device_callback(void* user, Uint8* stream, int length) {
  auto* output = static_cast<AudioOutput*>(user);
  int frames = length / int(sizeof(float) * kDeviceChannels);
  if (output->scratch.size() < size_t(frames)) {
    // Only when the driver asks for more than it promised: silence rather than allocate here.
    std::memset(stream, 0, size_t(length));
    return;
  }
  output->render(output->user, output->scratch.data(), frames);
  auto* out = reinterpret_cast<float*>(stream);
  for (int i = 0; i < frames; ++i) {
    out[2 * i] = output->scratch[size_t(i)];
    out[2 * i + 1] = output->scratch[size_t(i)];
  }
}

bool output_open_device(AudioOutput* output) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LOG("no audio: %s; sound runs silent", SDL_GetError());
    return false;
  }
  // Recorded before the device is opened, so that closing also shuts the subsystem down when no
  // device could be had.
  output->sdl_audio_started = true;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kDeviceChannels;
  wanted.samples = 1024;
  wanted.callback = output_device_callback;
  wanted.userdata = output;
  SDL_AudioSpec obtained{};
  // The frequency alone may differ from the request. SDL converts format and channels itself, so
  // the callback can count on stereo floats.
  output->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  const char* driver_used = SDL_GetCurrentAudioDriver();
  if (output->device == 0) {
    LOG("no audio device on SDL's %s audio driver: %s; sound runs silent", driver_used ? driver_used : "?",
        SDL_GetError());
    return false;
  }
  LOG("sound plays through SDL's %s audio driver at %d Hz", driver_used ? driver_used : "?", obtained.freq);
  output->rate = obtained.freq;
  // The device is still paused here, so the buffer gets its size before the callback first uses
  // it.
  output->scratch.assign(size_t(obtained.samples) * 4, 0.0f);
  return true;
}

}  // namespace

void audio_output_open(AudioOutput* output, AudioRenderFn render, void* user) {
  output->render = render;
  output->user = user;
  if (output_open_device(output)) return;
  output->rate = kSilentRate;
  output->scratch.assign(kSilentRate / 2, 0.0f);
  output->last_advance = std::chrono::steady_clock::now();
}

void audio_output_start(AudioOutput* output) {
  if (output->device != 0) SDL_PauseAudioDevice(output->device, 0);
}

void audio_output_advance(AudioOutput* output) {
  if (output->device != 0) return;
  auto now = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(now - output->last_advance).count();
  output->last_advance = now;
  // After a gap of 2 s the sink renders 22050 frames, the size of its buffer, and skips the rest.
  int frames = std::min(int(seconds * output->rate), int(output->scratch.size()));
  if (frames > 0) output->render(output->user, output->scratch.data(), frames);
}

bool audio_output_is_silent(const AudioOutput& output) { return output.device == 0; }

void audio_output_close(AudioOutput* output) {
  // The device goes first, since its callback uses this object. Clearing both fields makes a
  // second close do nothing.
  if (output->device != 0) SDL_CloseAudioDevice(output->device);
  output->device = 0;
  if (output->sdl_audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  output->sdl_audio_started = false;
}
