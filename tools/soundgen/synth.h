#pragma once

#include <cstdint>
#include <vector>

// Small synthesis kit for the game's sounds: every sample is made here from oscillators, noise
// and filters, at one rate, mono.

constexpr int kSynthRate = 22050;
constexpr float kPi = 3.14159265358979f;

using Wave = std::vector<float>;

// Deterministic noise, so every build makes the same sounds.
class SynthRandom {
 public:
  explicit SynthRandom(uint32_t seed) : state_(seed ? seed : 1) {}
  // Uniform in [-1, 1).
  float next();
  // Uniform in [low, high).
  float range(float low, float high) { return low + (next() * 0.5f + 0.5f) * (high - low); }

 private:
  uint32_t state_;
};

// Second-order filter (bilinear transform of the analogue prototypes).
class Biquad {
 public:
  static Biquad lowpass(float frequency, float q);
  static Biquad highpass(float frequency, float q);
  static Biquad bandpass(float frequency, float q);
  float run(float x);
  // Takes the other filter's coefficients and keeps this one's state, for gliding filters.
  void retune(const Biquad& other);

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float z1_ = 0, z2_ = 0;
};

int synth_frames(float seconds);
Wave synth_silence(float seconds);

// A partial of a struck or plucked tone: frequency ratio to the base, amplitude, decay time in s.
struct Partial {
  float ratio;
  float amplitude;
  float decay;
};

// Adds a struck tone at `start` seconds: partials decaying exponentially after a 2 ms attack.
void synth_add_strike(Wave* wave, float start, float frequency, float amplitude,
                      const std::vector<Partial>& partials);

// Adds a held tone of harmonics (amplitudes of harmonic 1, 2, ...) with attack and release times.
void synth_add_tone(Wave* wave, float start, float length, float frequency, float amplitude,
                    const std::vector<float>& harmonics, float attack, float release);

// Adds a tone whose frequency glides exponentially from `from` to `to` over its length.
void synth_add_glide(Wave* wave, float start, float length, float from, float to, float amplitude,
                     const std::vector<float>& harmonics, float attack, float release);

// Adds noise through a band-pass whose centre glides from `from` to `to` Hz, shaped by an attack
// and exponential decay (decay time in s).
void synth_add_noise(Wave* wave, SynthRandom* random, float start, float length, float from, float to,
                     float q, float amplitude, float attack, float decay);

// Scales the wave so that its largest magnitude is `peak`.
void synth_normalize(Wave* wave, float peak);

// Makes the wave loop without a seam: its last `crossfade` seconds are blended into its start and
// cut off.
void synth_make_loop(Wave* wave, float crossfade);

// Adds `source` into `wave` at `start` seconds; with `wrap` the part past the end continues at the
// start (for loops).
void synth_mix(Wave* wave, const Wave& source, float start, float gain, bool wrap);
