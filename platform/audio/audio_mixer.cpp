/*
 * Mixes a fixed set of voices into one mono float stream. A voice is claimed for a sample and an
 * owner, given gain and pitch targets, added to each rendered block while it is not paused, and
 * freed when its sample or its fade ends. The voices sit in one vector sized by the init call, so
 * a claimed index keeps naming the same slot. Nothing here locks, so the caller must keep calls
 * from different threads apart.
 */
#include "platform/audio/audio_mixer.h"

#include <cmath>

namespace {

constexpr float kLimiterKnee = 0.8f;

// Adds to the buffer because the voices share it. The divisions below need frames above 0, which
// audio_mixer_render checks first.
void mixer_render_voice(AudioVoice* voice, float* out, int frames) {
  const AudioSample& sample = *voice->sample;
  const size_t size = sample.frames.size();
  const double length = double(size);
  const float gain_delta = (voice->target_gain - voice->gain) / float(frames);
  const float step_delta = (voice->target_step - voice->step) / float(frames);
  float gain = voice->gain;
  float step = voice->step;
  voice->fresh = false;
  for (int i = 0; i < frames; ++i) {
    gain += gain_delta;
    step += step_delta;
    size_t at = size_t(voice->position);
    float frac = float(voice->position - double(at));
    float a = sample.at(at);
    // The last frame blends into the first one for a loop and into silence for a one-shot.
    // Position 2.25 gives three quarters of frame 2 and one quarter of frame 3.
    float b = at + 1 < size ? sample.at(at + 1) : (voice->loop ? sample.at(0) : 0.0f);
    out[i] += (a + (b - a) * frac) * gain * voice->fade;
    voice->position += step;
    if (voice->position >= length) {
      if (!voice->loop) {
        voice->active = false;
        return;
      }
      // A large step can pass the end by more than one length: position 9.5 in a sample of 4
      // frames becomes 1.5.
      voice->position = std::fmod(voice->position, length);
    }
    if (voice->fade_per_frame > 0) {
      voice->fade -= voice->fade_per_frame;
      if (voice->fade <= 0) {
        voice->active = false;
        return;
      }
    }
  }
  voice->gain = voice->target_gain;
  voice->step = voice->target_step;
}

// The curve leaves the knee with slope 1, so there is no corner at 0.8. An input of 1 gives 0.8 +
// 0.2 x tanh(1), about 0.95.
float mixer_limit(float x) {
  float magnitude = std::fabs(x);
  if (magnitude <= kLimiterKnee) return x;
  float room = 1.0f - kLimiterKnee;
  float bent = kLimiterKnee + room * std::tanh((magnitude - kLimiterKnee) / room);
  return x < 0 ? -bent : bent;
}

}  // namespace

void audio_mixer_init(AudioMixer* mixer, int channels, int rate) {
  mixer->voices.assign(size_t(channels), AudioVoice{});
  mixer->rate = rate;
}

int audio_mixer_claim(AudioMixer* mixer, const AudioSample* sample, bool loop, AudioOwnerKind kind,
                      int index) {
  for (size_t i = 0; i < mixer->voices.size(); ++i) {
    AudioVoice& voice = mixer->voices[i];
    if (voice.active) continue;
    // The reset clears the position, fade and owner that the slot's previous sound left behind.
    voice = AudioVoice{};
    voice.active = true;
    voice.loop = loop;
    voice.sample = sample;
    voice.owner_kind = kind;
    voice.owner_index = index;
    voice.step = voice.target_step = float(sample->rate) / float(mixer->rate);
    return int(i);
  }
  return -1;
}

int audio_mixer_free_voices(const AudioMixer& mixer) {
  int count = 0;
  for (const AudioVoice& voice : mixer.voices) count += voice.active ? 0 : 1;
  return count;
}

void audio_mixer_set_targets(AudioMixer* mixer, int voice_index, float gain, float pitch, bool paused) {
  AudioVoice& voice = mixer->voices[size_t(voice_index)];
  voice.target_gain = gain;
  voice.target_step = pitch * float(voice.sample->rate) / float(mixer->rate);
  voice.paused = paused;
  if (voice.fresh) {
    voice.gain = voice.target_gain;
    voice.step = voice.target_step;
  }
}

void audio_mixer_release(AudioMixer* mixer, AudioOwnerKind kind, int index, float seconds) {
  for (AudioVoice& voice : mixer->voices) {
    if (!voice.active || voice.owner_kind != kind || voice.owner_index != index) continue;
    voice.owner_kind = AudioOwnerKind::none;
    if (seconds <= 0) {
      voice.active = false;
    } else {
      // Half a second at 44100 Hz takes 1/22050 off the fade per mixed frame.
      voice.fade_per_frame = 1.0f / (seconds * float(mixer->rate));
    }
  }
}

bool audio_mixer_owner_active(const AudioMixer& mixer, AudioOwnerKind kind, int index) {
  for (const AudioVoice& voice : mixer.voices) {
    if (voice.active && voice.owner_kind == kind && voice.owner_index == index) return true;
  }
  return false;
}

void audio_mixer_render(AudioMixer* mixer, float* out, int frames) {
  for (int i = 0; i < frames; ++i) out[i] = 0;
  if (frames <= 0) return;
  for (AudioVoice& voice : mixer->voices) {
    if (voice.active && !voice.paused) mixer_render_voice(&voice, out, frames);
  }
  for (int i = 0; i < frames; ++i) out[i] = mixer_limit(out[i]);
}
