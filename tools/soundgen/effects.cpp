/*
 * Synthesises the game's sounds from sine partials, pitch glides and filtered noise. Each sfx_
 * function fills a silent wave, layers its parts at offsets in seconds and scales the result with
 * synth_normalize as its last step, so strengths within a sound matter relative to one another.
 * Sounds with noise own a generator with a repeatable seed, so editing one leaves the others'
 * draws alone. Engine and asphalt tones loop because whole cycles fit their length; dirt, rain and
 * wind go through synth_make_loop.
 */
#include "tools/soundgen/effects.h"

#include <algorithm>
#include <cmath>

namespace {

// The level of one-shot sounds; quieter ones take a fraction, such as a button's 0.7 * 0.7 = 0.49.
// Loops set their own.
constexpr float kEffectPeak = 0.7f;
// One engine cycle is 200 frames (110.25 Hz, a four-cylinder at kEngineLoopRpm); the loop holds a
// whole number of cycles, and of half-rate cycles for the V8's burble.
constexpr int kEngineCycle = 200;
// 11200 frames, about half a second. The cycle count must stay even: 56 cycles hold 28 half-rate
// ones, and an odd count would break the burble at the seam.
constexpr int kEngineLoopFrames = kEngineCycle * 56;

struct EngineVoice {
  // Entry h is the strength of h + 1 times the cycle frequency; the first is the fundamental.
  std::vector<float> harmonics;
  float half_order;  // strength of the sub-harmonic burble
  float firing_noise;
  uint32_t seed;
};

// Unlisted types get the four-cylinder voice. Seeds differ per voice, so no two share their noise.
EngineVoice engine_voice(int type) {
  switch (type) {
    case 2:  // small three-cylinder: buzzy odd harmonics
      return {{1, 0.2f, 0.6f, 0.1f, 0.4f, 0.05f, 0.25f}, 0, 0.25f, 2};
    case 3:  // smooth six
      return {{1, 0.7f, 0.3f, 0.25f, 0.1f}, 0, 0.12f, 3};
    case 4:  // V8 rumble
      return {{1, 0.6f, 0.45f, 0.2f, 0.15f}, 0.55f, 0.3f, 4};
    case 5:  // high-revving whine
      return {{1, 0.3f, 0.5f, 0.4f, 0.3f, 0.2f, 0.15f, 0.1f}, 0, 0.1f, 5};
    case 6:  // diesel knock
      return {{1, 0.8f, 0.5f, 0.3f}, 0.2f, 0.6f, 6};
    default:  // four-cylinder
      return {{1, 0.5f, 0.35f, 0.2f, 0.12f, 0.08f}, 0, 0.2f, 1};
  }
}

// Short noise bursts scattered over a wave: gravel, rain drops.
struct Grains {
  float low, high;  // band centres are drawn between these, in Hz
  float q;
  float min_amplitude, max_amplitude;
  float length, decay;  // in s
};

void add_grains(Wave* wave, SynthRandom* random, int count, const Grains& grains) {
  // The latest start at which a whole grain still fits: 1.07 s for 0.03 s grains in a 1.1 s wave.
  // The wave must be longer than a grain.
  float span = float(wave->size()) / kSynthRate - grains.length;
  for (int g = 0; g < count; ++g) {
    float at = random->range(0, span);
    // The two band centres are drawn separately, so a grain's pitch may slide up or down.
    synth_add_noise(wave, random, at, grains.length, random->range(grains.low, grains.high),
                    random->range(grains.low, grains.high), grains.q,
                    random->range(grains.min_amplitude, grains.max_amplitude), 0.001f, grains.decay);
  }
}

}  // namespace

Wave sfx_engine(int type, bool on_load) {
  EngineVoice voice = engine_voice(type);
  // The load flag shifts the seed by one: type 4 gives 31676 off load and 31677 on load, so the
  // two loops differ in noise as well as tone.
  SynthRandom random(voice.seed * 7919 + (on_load ? 1 : 0));
  std::vector<float> harmonics = voice.harmonics;
  // Under load the upper harmonics come forward; off load they fall away.
  for (size_t h = 1; h < harmonics.size(); ++h) harmonics[h] *= on_load ? 1.0f + 0.15f * float(h) : 0.6f;
  const int cycles = kEngineLoopFrames / kEngineCycle;
  std::vector<float> cycle_gain(static_cast<size_t>(cycles));
  for (float& g : cycle_gain) g = 1.0f + 0.12f * random.next();
  Wave wave(kEngineLoopFrames, 0.0f);
  // One filter runs through the whole loop, because it carries state from sample to sample.
  Biquad noise_filter = Biquad::lowpass(on_load ? 900.0f : 500.0f, 0.7f);
  for (int i = 0; i < kEngineLoopFrames; ++i) {
    float cycle_pos = float(i % kEngineCycle) / kEngineCycle;
    // The last cycle, 55, glides towards the gain of cycle 0, so the level also meets at the
    // loop's seam.
    int cycle = i / kEngineCycle;
    // Cycle-to-cycle variation glides so that it never steps.
    float gain =
        cycle_gain[size_t(cycle)] * (1 - cycle_pos) + cycle_gain[size_t((cycle + 1) % cycles)] * cycle_pos;
    float phase = 2 * kPi * float(i) / kEngineCycle;
    float tone = 0;
    for (size_t h = 0; h < harmonics.size(); ++h) tone += harmonics[h] * std::sin(phase * float(h + 1));
    tone += voice.half_order * std::sin(phase * 0.5f);
    // A noise burst at the start of each cycle: the envelope falls from 1 to about 0.02 halfway
    // through. It restarts at every cycle, so the loop's seam sounds like any other cycle
    // boundary.
    float firing = std::exp(-cycle_pos * 8) * noise_filter.run(random.next()) * voice.firing_noise * 3;
    wave[size_t(i)] = gain * tone + firing;
  }
  synth_normalize(&wave, 0.5f);
  return wave;
}

Wave sfx_surface_dirt() {
  SynthRandom random(101);
  Wave wave = synth_silence(1.1f);
  // A steady bed of noise: a decay of 100 s hardly lowers it within 1.1 s, which keeps the loop
  // from fading.
  synth_add_noise(&wave, &random, 0, 1.1f, 1800, 1800, 0.6f, 0.5f, 0, 100);
  // Grains of gravel under the tyres.
  add_grains(&wave, &random, 90, {700, 3000, 2.0f, 0.5f, 1.2f, 0.03f, 0.008f});
  synth_make_loop(&wave, 0.1f);
  synth_normalize(&wave, 0.6f);
  return wave;
}

// The length must stay a whole second, since the seam relies on it instead of on synth_make_loop.
Wave sfx_surface_asphalt() {
  SynthRandom random(102);
  Wave wave = synth_silence(1.0f);
  // Squeal around 1100 Hz with a 6 Hz wobble: whole cycles of both in the second, so it loops.
  float phase = 0;
  Biquad hiss = Biquad::bandpass(2500, 1.0f);
  for (size_t i = 0; i < wave.size(); ++i) {
    float t = float(i) / kSynthRate;
    float frequency = 1100 + 40 * std::sin(2 * kPi * 6 * t);
    // Summing the phase keeps the tone continuous while the frequency moves between 1060 and 1140
    // Hz; multiplying the frequency by t would make the wobble grow with time.
    phase += 2 * kPi * frequency / kSynthRate;
    float tone = std::sin(phase) + 0.35f * std::sin(2 * phase) + 0.15f * std::sin(3 * phase);
    float swell = 0.85f + 0.15f * std::sin(2 * kPi * 3 * t);
    wave[i] = swell * tone + 0.3f * hiss.run(random.next());
  }
  synth_normalize(&wave, 0.45f);
  return wave;
}

Wave sfx_ambience_rain() {
  SynthRandom random(103);
  Wave wave = synth_silence(2.2f);
  // Two steady beds, a bright hiss and a weaker low one, lie under the separate drops.
  synth_add_noise(&wave, &random, 0, 2.2f, 5000, 5000, 0.5f, 0.35f, 0, 100);
  synth_add_noise(&wave, &random, 0, 2.2f, 900, 900, 0.7f, 0.25f, 0, 100);
  // Drops.
  add_grains(&wave, &random, 160, {1500, 6000, 3.0f, 0.3f, 1.0f, 0.02f, 0.004f});
  synth_make_loop(&wave, 0.2f);
  synth_normalize(&wave, 0.5f);
  return wave;
}

Wave sfx_ambience_wind() {
  SynthRandom random(104);
  const float length = 3.0f;
  // The extra 0.3 s equals the overlap given to synth_make_loop, so the gusts can use length as
  // the loop's period. Body and whistle are built alike, which lets one index serve both.
  Wave body = synth_silence(length + 0.3f);
  synth_add_noise(&body, &random, 0, length + 0.3f, 400, 400, 0.8f, 1.0f, 0, 100);
  Wave whistle = synth_silence(length + 0.3f);
  synth_add_noise(&whistle, &random, 0, length + 0.3f, 1300, 1300, 8.0f, 1.0f, 0, 100);
  synth_make_loop(&body, 0.3f);
  synth_make_loop(&whistle, 0.3f);
  // Gusts: slow swells with whole cycles in the loop.
  for (size_t i = 0; i < body.size(); ++i) {
    float t = float(i) / kSynthRate;
    // Ranges within 0.2 to 1. The whistle is multiplied by it twice, so it comes out mainly in
    // strong gusts: at full gust its factor is 0.5, at half gust 0.125.
    float gust =
        0.6f + 0.25f * std::sin(2 * kPi * t / length) + 0.15f * std::sin(2 * kPi * 3 * t / length + 1);
    body[i] = gust * (body[i] + 0.5f * gust * whistle[i]);
  }
  synth_normalize(&body, 0.5f);
  return body;
}

Wave sfx_timer_tick() {
  Wave wave = synth_silence(0.15f);
  // Partials are frequency ratio, strength and decay; the 3.1 ratio lies off the harmonic series
  // and gives the tick its hard edge.
  synth_add_strike(&wave, 0, 1000, 1, {{1, 1, 0.04f}, {2, 0.3f, 0.02f}, {3.1f, 0.2f, 0.01f}});
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

// Two bell notes rising by a fifth; sfx_checkpoint_behind falls instead, so the two can be told
// apart by ear.
Wave sfx_checkpoint() {
  Wave wave = synth_silence(0.8f);
  std::vector<Partial> bell = {{1, 1, 0.3f}, {2, 0.4f, 0.15f}, {3, 0.2f, 0.08f}};
  synth_add_strike(&wave, 0, 1318.5f, 1, bell);
  synth_add_strike(&wave, 0.12f, 1975.5f, 1, bell);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_checkpoint_behind() {
  Wave wave = synth_silence(0.8f);
  // Odd partials alone give a hollower tone than the checkpoint's bell.
  std::vector<Partial> tone = {{1, 1, 0.25f}, {3, 0.35f, 0.12f}, {5, 0.15f, 0.06f}};
  synth_add_strike(&wave, 0, 880, 1, tone);
  synth_add_strike(&wave, 0.14f, 659.3f, 1, tone);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_start() {
  Wave wave = synth_silence(0.6f);
  // A single sustained tone, 0.55 s long inside the 0.6 s wave.
  synth_add_tone(&wave, 0, 0.55f, 1760, 1, {1, 0.3f, 0.15f, 0.05f}, 0.005f, 0.15f);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_crash() {
  SynthRandom random(201);
  Wave wave = synth_silence(1.0f);
  // Three layers: a thud dropping from 120 to 40 Hz, a burst of noise darkening as it fades, and a
  // ring 10 ms later with the uneven partials of a struck metal bar.
  synth_add_glide(&wave, 0, 0.5f, 120, 40, 1.0f, {1, 0.3f}, 0.002f, 0.3f);
  synth_add_noise(&wave, &random, 0, 1.0f, 2500, 400, 0.5f, 2.0f, 0.002f, 0.18f);
  synth_add_strike(&wave, 0.01f, 430, 0.4f,
                   {{1, 1, 0.25f}, {2.76f, 0.6f, 0.18f}, {5.4f, 0.4f, 0.1f}, {8.9f, 0.3f, 0.06f}});
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_hit_wood() {
  SynthRandom random(202);
  Wave wave = synth_silence(0.4f);
  // Decays of 0.08 s and less make a dry knock; the 50 ms of noise is the contact itself.
  synth_add_strike(&wave, 0, 220, 1,
                   {{1, 1, 0.08f}, {2.4f, 0.7f, 0.05f}, {4.1f, 0.5f, 0.03f}, {6.4f, 0.3f, 0.02f}});
  synth_add_noise(&wave, &random, 0, 0.05f, 3000, 1500, 1.0f, 1.5f, 0.001f, 0.01f);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_hit_tree() {
  SynthRandom random(203);
  Wave wave = synth_silence(0.8f);
  synth_add_strike(&wave, 0, 180, 1, {{1, 1, 0.1f}, {2.3f, 0.6f, 0.06f}, {4.2f, 0.4f, 0.03f}});
  // Leaves shaken loose.
  synth_add_noise(&wave, &random, 0.02f, 0.75f, 6000, 4000, 0.6f, 0.8f, 0.05f, 0.25f);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_hit_rubber() {
  Wave wave = synth_silence(0.45f);
  // A falling pitch without noise makes the hit sound soft and springy.
  synth_add_glide(&wave, 0, 0.4f, 190, 110, 1, {1, 0.25f, 0.1f}, 0.003f, 0.3f);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_hit_hay() {
  SynthRandom random(204);
  Wave wave = synth_silence(0.5f);
  // No strike here, so the hit has no pitch; the 30 ms attack takes the edge off.
  synth_add_noise(&wave, &random, 0, 0.5f, 500, 250, 0.5f, 1, 0.03f, 0.12f);
  synth_add_noise(&wave, &random, 0.03f, 0.4f, 3000, 2000, 0.8f, 0.3f, 0.02f, 0.1f);
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_shift() {
  SynthRandom random(205);
  Wave wave = synth_silence(0.2f);
  // A click, then a low clunk at 5 ms and a faint metallic ring at 10 ms.
  synth_add_noise(&wave, &random, 0, 0.02f, 4000, 2000, 1.0f, 1, 0.0005f, 0.004f);
  synth_add_strike(&wave, 0.005f, 90, 0.8f, {{1, 1, 0.05f}, {2, 0.3f, 0.03f}});
  synth_add_strike(&wave, 0.01f, 2200, 0.15f, {{1, 1, 0.03f}, {1.5f, 0.5f, 0.02f}});
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_shift_down() {
  SynthRandom random(206);
  Wave wave = synth_silence(0.4f);
  // Same build as sfx_shift, with a darker click and a lower clunk.
  synth_add_noise(&wave, &random, 0, 0.02f, 3000, 1500, 1.0f, 1, 0.0005f, 0.004f);
  synth_add_strike(&wave, 0.005f, 75, 0.8f, {{1, 1, 0.06f}, {2, 0.3f, 0.03f}});
  // The throttle blip that matches revs for the lower gear.
  synth_add_glide(&wave, 0.08f, 0.28f, 140, 230, 0.35f, {1, 0.5f, 0.35f, 0.2f}, 0.04f, 0.15f);
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_cheer() {
  SynthRandom random(207);
  Wave wave = synth_silence(2.6f);
  // Voices: formant-filtered noise rising and falling at random.
  for (int v = 0; v < 40; ++v) {
    // The latest voice ends at 0.5 + 2.0 = 2.5 s, inside the 2.6 s wave.
    float at = random.range(0, 0.5f);
    float formant = random.range(500, 1400);
    synth_add_noise(&wave, &random, at, random.range(1.2f, 2.0f), formant, formant * random.range(0.9f, 1.3f),
                    4.0f, random.range(0.4f, 1.0f), random.range(0.1f, 0.4f), random.range(0.6f, 1.2f));
  }
  // Hand claps.
  for (int c = 0; c < 70; ++c) {
    synth_add_noise(&wave, &random, random.range(0.1f, 2.2f), 0.04f, 1500, 1200, 1.2f,
                    random.range(0.4f, 0.9f), 0.001f, 0.01f);
  }
  for (size_t i = 0; i < wave.size(); ++i) {
    float t = float(i) / kSynthRate;
    // Fades the whole crowd in over 0.2 s and out over the last 0.6 s: at 2.3 s the gain is 0.5.
    // The inner max keeps the gain from going negative.
    wave[i] *= std::min(1.0f, t / 0.2f) * std::min(1.0f, std::max(0.0f, (2.6f - t) / 0.6f));
  }
  synth_normalize(&wave, kEffectPeak * 0.85f);
  return wave;
}

Wave sfx_medal() {
  Wave wave = synth_silence(1.4f);
  std::vector<Partial> bell = {{1, 1, 0.6f}, {2.01f, 0.5f, 0.35f}, {3.0f, 0.3f, 0.2f}, {4.2f, 0.2f, 0.1f}};
  // A major chord played upwards, one note every 0.09 s; the long decays let the notes ring
  // together.
  const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
  for (int n = 0; n < 4; ++n) synth_add_strike(&wave, 0.09f * float(n), notes[n], 1, bell);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

// The caller picks the pitch; the 12 ms decay keeps it a click.
Wave sfx_button(float frequency) {
  Wave wave = synth_silence(0.06f);
  synth_add_strike(&wave, 0, frequency, 1, {{1, 1, 0.012f}, {2, 0.3f, 0.006f}});
  synth_normalize(&wave, kEffectPeak * 0.7f);
  return wave;
}

Wave sfx_slide(float length, float from, float to) {
  // Seeded from the length in milliseconds, so slides of equal length share their noise and differ
  // by their bands.
  SynthRandom random(uint32_t(length * 1000));
  Wave wave = synth_silence(length);
  // Attack and decay scale with the length, so short and long slides keep the same shape.
  synth_add_noise(&wave, &random, 0, length, from, to, 1.5f, 1, length * 0.4f, length * 0.3f);
  synth_normalize(&wave, kEffectPeak * 0.7f);
  return wave;
}

Wave sfx_confirm() {
  Wave wave = synth_silence(0.35f);
  // The zeros drop the even harmonics. The second note, a fifth higher, enters at 0.09 s, 10 ms
  // before the first ends, so no gap is heard.
  synth_add_tone(&wave, 0, 0.1f, 784, 1, {1, 0, 0.3f, 0, 0.1f}, 0.004f, 0.04f);
  synth_add_tone(&wave, 0.09f, 0.24f, 1174.7f, 1, {1, 0, 0.3f, 0, 0.1f}, 0.004f, 0.18f);
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_challenge_alert() {
  Wave wave = synth_silence(0.65f);
  for (int b = 0; b < 3; ++b) {
    // High, low, high: 1320, 990, 1320 Hz, with 0.07 s of silence between beeps.
    synth_add_tone(&wave, 0.2f * float(b), 0.13f, b % 2 ? 990.0f : 1320.0f, 1, {1, 0, 0.33f, 0, 0.2f}, 0.004f,
                   0.05f);
  }
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_garage_gears() {
  SynthRandom random(208);
  Wave wave = synth_silence(0.6f);
  float at = 0;
  for (int c = 0; c < 9; ++c) {
    synth_add_noise(&wave, &random, at, 0.015f, 5000, 3000, 1.5f, 1, 0.0005f, 0.003f);
    synth_add_strike(&wave, at, 1700, 0.3f, {{1, 1, 0.02f}, {2.7f, 0.5f, 0.01f}});
    // The gaps shrink from 0.07 s to 0.035 s, so the clicks speed up; the ninth falls at 0.42 s
    // and has time to ring out.
    at += 0.07f - 0.005f * float(c);
  }
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_garage_drill() {
  SynthRandom random(209);
  Wave wave = synth_silence(0.9f);
  // Strengths near 1/n give the buzz of a sawtooth, rising in pitch as the drill spins up.
  synth_add_glide(&wave, 0, 0.85f, 160, 260, 1, {1, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f}, 0.03f, 0.15f);
  synth_add_noise(&wave, &random, 0, 0.85f, 3000, 4000, 1.0f, 0.4f, 0.03f, 100);
  for (size_t i = 0; i < wave.size(); ++i) {
    float t = float(i) / kSynthRate;
    // An 18 Hz flutter between 0.6 and 1.0 of the level.
    wave[i] *= 0.8f + 0.2f * std::sin(2 * kPi * 18 * t);
  }
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_passes() {
  SynthRandom random(210);
  Wave wave = synth_silence(0.75f);
  // The attack takes almost half the length while the band sinks from 2500 to 600 Hz, so the sound
  // swells and then recedes.
  synth_add_noise(&wave, &random, 0, 0.75f, 2500, 600, 1.2f, 1, 0.35f, 0.2f);
  synth_normalize(&wave, kEffectPeak * 0.7f);
  return wave;
}

Wave sfx_coins() {
  Wave wave = synth_silence(0.55f);
  for (int c = 0; c < 3; ++c) {
    // The same pitch three times, 0.08 s apart; the uneven partials make it clink.
    synth_add_strike(&wave, 0.08f * float(c), 2637, 1,
                     {{1, 1, 0.12f}, {1.5f, 0.6f, 0.1f}, {2.4f, 0.3f, 0.05f}});
  }
  synth_normalize(&wave, kEffectPeak * 0.8f);
  return wave;
}

Wave sfx_car_rev() {
  SynthRandom random(211);
  Wave wave = synth_silence(1.1f);
  std::vector<float> harmonics = {1, 0.6f, 0.45f, 0.25f, 0.15f, 0.1f};
  synth_add_glide(&wave, 0, 0.45f, 45, 150, 1, harmonics, 0.05f, 0.05f);
  // Starts at the 150 Hz where the first glide arrives, and 30 ms before that one ends, so the
  // revs turn over without a break.
  synth_add_glide(&wave, 0.42f, 0.65f, 150, 50, 1, harmonics, 0.03f, 0.4f);
  synth_add_noise(&wave, &random, 0, 1.05f, 400, 700, 0.8f, 0.4f, 0.05f, 0.6f);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_fanfare() {
  Wave wave = synth_silence(1.6f);
  std::vector<float> brass = {1, 0.7f, 0.5f, 0.35f, 0.25f, 0.15f};
  const float notes[] = {523.3f, 659.3f, 784.0f};
  for (int n = 0; n < 3; ++n)
    synth_add_tone(&wave, 0.12f * float(n), 0.14f, notes[n], 0.8f, brass, 0.01f, 0.04f);
  // The held chord enters at 0.38 s, just as the third short note ends. Its notes are weaker, 0.5
  // against 0.8, because four sound together.
  for (float note : {523.3f, 659.3f, 784.0f, 1046.5f})
    synth_add_tone(&wave, 0.38f, 1.15f, note, 0.5f, brass, 0.02f, 0.6f);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_level_up() {
  Wave wave = synth_silence(1.1f);
  // Six chord notes climbing from 523 to 1568 Hz; the last starts at 0.35 s, leaving 0.75 s to
  // ring.
  const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f, 1318.5f, 1568.0f};
  for (int n = 0; n < 6; ++n) {
    synth_add_strike(&wave, 0.07f * float(n), notes[n], 1,
                     {{1, 1, 0.3f}, {2, 0.3f, 0.15f}, {3, 0.15f, 0.08f}});
  }
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_medal_reveal() {
  Wave wave = synth_silence(1.8f);
  std::vector<Partial> bell = {{1, 1, 0.9f}, {2.01f, 0.5f, 0.5f}, {2.98f, 0.3f, 0.3f}, {4.16f, 0.2f, 0.15f}};
  // The four notes start together, unlike the run in sfx_medal, and the slightly detuned partials
  // make the long chord shimmer.
  for (float note : {784.0f, 987.8f, 1174.7f, 1568.0f}) synth_add_strike(&wave, 0, note, 1, bell);
  synth_normalize(&wave, kEffectPeak);
  return wave;
}

Wave sfx_step() {
  Wave wave = synth_silence(0.3f);
  // Two soft notes, the second a fifth higher and struck while the first still rings.
  synth_add_strike(&wave, 0, 880, 1, {{1, 1, 0.08f}, {2, 0.2f, 0.04f}});
  synth_add_strike(&wave, 0.07f, 1318.5f, 1, {{1, 1, 0.1f}, {2, 0.2f, 0.05f}});
  synth_normalize(&wave, kEffectPeak * 0.7f);
  return wave;
}
