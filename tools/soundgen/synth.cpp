/*
 * Builds sounds by summing layers into a float buffer at kSynthRate. A caller starts from silence
 * of the wanted length; the add functions and the mixer then add to what is there and never
 * lengthen it, so samples falling outside are dropped or, when mixing with wrap, carried round.
 * Noise passes from the random generator through a gliding band-pass; tones are sums of sines.
 * Sums are not limited on the way, so scaling to a peak belongs after the layers.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>

// Xorshift keeps a non-zero state non-zero, which is why the constructor replaces seed 0. The top
// 24 bits fit a float exactly; divided by 2^23 they span 0 to just under 2.
float SynthRandom::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return float(state_ >> 8) / float(1 << 23) - 1.0f;
}

namespace {

struct BiquadCoefficients {
  float w, cos_w, alpha;
};

BiquadCoefficients biquad_prepare(float frequency, float q) {
  // Clamping to 10 .. 9922.5 Hz keeps w between 0 and pi, so alpha stays positive for a positive q
  // and the filter is stable.
  float f = std::clamp(frequency, 10.0f, kSynthRate * 0.45f);
  float w = 2 * kPi * f / kSynthRate;
  return {w, std::cos(w), std::sin(w) / (2 * q)};
}

float tone_sample(const std::vector<float>& harmonics, float phase) {
  float sum = 0;
  for (size_t h = 0; h < harmonics.size(); ++h) sum += harmonics[h] * std::sin(phase * float(h + 1));
  return sum;
}

float envelope(float t, float length, float attack, float release) {
  float gain = 1;
  if (attack > 0 && t < attack) gain = t / attack;
  // With length 1 and release 0.2, t = 0.9 gives a gain of 0.5. The smaller gain wins where attack
  // and release overlap.
  if (release > 0 && t > length - release) gain = std::min(gain, std::max(0.0f, (length - t) / release));
  return gain;
}

}  // namespace

Biquad Biquad::lowpass(float frequency, float q) {
  auto c = biquad_prepare(frequency, q);
  float a0 = 1 + c.alpha;
  Biquad b;
  b.b0_ = (1 - c.cos_w) / 2 / a0;
  b.b1_ = (1 - c.cos_w) / a0;
  b.b2_ = b.b0_;
  b.a1_ = -2 * c.cos_w / a0;
  b.a2_ = (1 - c.alpha) / a0;
  return b;
}

Biquad Biquad::highpass(float frequency, float q) {
  auto c = biquad_prepare(frequency, q);
  float a0 = 1 + c.alpha;
  Biquad b;
  b.b0_ = (1 + c.cos_w) / 2 / a0;
  b.b1_ = -(1 + c.cos_w) / a0;
  b.b2_ = b.b0_;
  b.a1_ = -2 * c.cos_w / a0;
  b.a2_ = (1 - c.alpha) / a0;
  return b;
}

Biquad Biquad::bandpass(float frequency, float q) {
  auto c = biquad_prepare(frequency, q);
  float a0 = 1 + c.alpha;
  Biquad b;
  b.b0_ = c.alpha / a0;
  b.b1_ = 0;
  b.b2_ = -c.alpha / a0;
  b.a1_ = -2 * c.cos_w / a0;
  b.a2_ = (1 - c.alpha) / a0;
  return b;
}

void Biquad::retune(const Biquad& other) {
  b0_ = other.b0_;
  b1_ = other.b1_;
  b2_ = other.b2_;
  a1_ = other.a1_;
  a2_ = other.a2_;
}

float Biquad::run(float x) {
  float y = b0_ * x + z1_;
  // This needs the old z2_, so it must come before the next line.
  z1_ = b1_ * x - a1_ * y + z2_;
  z2_ = b2_ * x - a2_ * y;
  return y;
}

int synth_frames(float seconds) { return int(std::lround(seconds * kSynthRate)); }

Wave synth_silence(float seconds) { return Wave(size_t(synth_frames(seconds)), 0.0f); }

void synth_add_strike(Wave* wave, float start, float frequency, float amplitude,
                      const std::vector<Partial>& partials) {
  int first = synth_frames(start);
  float longest = 0;
  for (const Partial& p : partials) longest = std::max(longest, p.decay);
  // Past seven decay times a partial is below -60 dB.
  int end = std::min(int(wave->size()), first + synth_frames(7 * longest));
  // A strike that starts before the wave still leaves its tail in it, as t counts from first.
  for (int i = std::max(first, 0); i < end; ++i) {
    float t = float(i - first) / kSynthRate;
    float attack = std::min(1.0f, t / 0.002f);
    float sum = 0;
    for (const Partial& p : partials) {
      sum += p.amplitude * std::exp(-t / p.decay) * std::sin(2 * kPi * frequency * p.ratio * t);
    }
    (*wave)[size_t(i)] += amplitude * attack * sum;
  }
}

void synth_add_tone(Wave* wave, float start, float length, float frequency, float amplitude,
                    const std::vector<float>& harmonics, float attack, float release) {
  synth_add_glide(wave, start, length, frequency, frequency, amplitude, harmonics, attack, release);
}

void synth_add_glide(Wave* wave, float start, float length, float from, float to, float amplitude,
                     const std::vector<float>& harmonics, float attack, float release) {
  int first = synth_frames(start);
  int count = synth_frames(length);
  float phase = 0;
  for (int n = 0; n < count; ++n) {
    int i = first + n;
    if (i < 0 || i >= int(wave->size())) continue;
    float t = float(n) / kSynthRate;
    // Equal times give equal ratios: 200 to 800 Hz passes 400 Hz halfway. Both ends must be
    // positive.
    float frequency = from * std::pow(to / from, t / length);
    // The phase is accumulated because the frequency moves; a sine of frequency times t would
    // drift off the intended pitch.
    phase += 2 * kPi * frequency / kSynthRate;
    (*wave)[size_t(i)] += amplitude * envelope(t, length, attack, release) * tone_sample(harmonics, phase);
  }
}

void synth_add_noise(Wave* wave, SynthRandom* random, float start, float length, float from, float to,
                     float q, float amplitude, float attack, float decay) {
  int first = synth_frames(start);
  int count = synth_frames(length);
  Biquad filter = Biquad::bandpass(from, q);
  for (int n = 0; n < count; ++n) {
    int i = first + n;
    float t = float(n) / kSynthRate;
    // Retuning every 32 samples is smooth enough for a glide and much cheaper than every sample.
    if (n % 32 == 0) filter.retune(Biquad::bandpass(from * std::pow(to / from, t / length), q));
    // Runs before the range check, so the draws taken from random depend on the length alone and
    // the filter's state is continuous on entering the wave.
    float x = filter.run(random->next());
    if (i < 0 || i >= int(wave->size())) continue;
    float gain =
        (attack > 0 && t < attack ? t / attack : 1.0f) * std::exp(-std::max(0.0f, t - attack) / decay);
    (*wave)[size_t(i)] += amplitude * gain * x;
  }
}

void synth_normalize(Wave* wave, float peak) {
  float largest = 0;
  for (float v : *wave) largest = std::max(largest, std::fabs(v));
  if (largest <= 0) return;
  for (float& v : *wave) v *= peak / largest;
}

void synth_make_loop(Wave* wave, float crossfade) {
  int fade = synth_frames(crossfade);
  int length = int(wave->size()) - fade;
  for (int i = 0; i < fade; ++i) {
    // At i = 0 the start is wholly the sample that followed the new last one, so the jump back is
    // continuous. The wave must last at least two crossfades, or the two regions overlap.
    float t = float(i) / float(fade);
    (*wave)[size_t(i)] = (*wave)[size_t(i)] * t + (*wave)[size_t(length + i)] * (1 - t);
  }
  wave->resize(size_t(length));
}

void synth_mix(Wave* wave, const Wave& source, float start, float gain, bool wrap) {
  int first = synth_frames(start);
  int size = int(wave->size());
  for (int n = 0; n < int(source.size()); ++n) {
    int i = first + n;
    // The second modulo lifts negative positions: -3 in a wave of 10 becomes 7.
    if (wrap) i = ((i % size) + size) % size;
    if (i < 0 || i >= size) continue;
    (*wave)[size_t(i)] += gain * source[size_t(n)];
  }
}
