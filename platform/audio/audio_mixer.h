#pragma once

#include <vector>

#include "platform/audio/audio_wav.h"

// Who a voice plays for; a voice with no owner is fading out after a soft stop.
enum class AudioOwnerKind { none, event, prompt };

// One channel: a sample played at a pitch and gain. Gain and pitch changes glide over one mixed
// block so that parameter updates at the tick rate do not click.
struct AudioVoice {
  bool active = false;
  bool loop = false;
  bool paused = false;
  bool fresh = true;  // not yet mixed: target changes apply at once
  const AudioSample* sample = nullptr;
  double position = 0;
  float gain = 0;
  float target_gain = 0;
  float step = 1;
  float target_step = 1;
  float fade = 1;
  float fade_per_frame = 0;
  AudioOwnerKind owner_kind = AudioOwnerKind::none;
  int owner_index = 0;
};

struct AudioMixer {
  std::vector<AudioVoice> voices;
  int rate = 0;
};

void audio_mixer_init(AudioMixer* mixer, int channels, int rate);

// Claims a free voice for the sample, at the start of the sample with gain and pitch at their
// targets; returns its index, or -1 when every voice plays.
int audio_mixer_claim(AudioMixer* mixer, const AudioSample* sample, bool loop, AudioOwnerKind kind,
                      int index);

// Number of free voices.
int audio_mixer_free_voices(const AudioMixer& mixer);

// Sets a voice's targets: gain and pitch (a playback speed factor, 1 = the sample's own pitch). A
// voice that has not been mixed yet takes them at once.
void audio_mixer_set_targets(AudioMixer* mixer, int voice, float gain, float pitch, bool paused);

// Ends every voice of the owner: at once, or with a linear fade over `seconds` during which the
// voice belongs to no one.
void audio_mixer_release(AudioMixer* mixer, AudioOwnerKind kind, int index, float seconds);

// True when a voice of the owner still plays.
bool audio_mixer_owner_active(const AudioMixer& mixer, AudioOwnerKind kind, int index);

// Mixes the next `frames` mono frames into `out` (overwritten). Sums above 0.8 are bent smoothly
// towards 1 so that many loud voices never clip.
void audio_mixer_render(AudioMixer* mixer, float* out, int frames);
