/*
 * Synthesises the game's music: four-bar loops built from a small table of songs, and a single
 * launch sting. A loop's song is looked up first and its tempo gives the beat length in seconds,
 * on which the harmony and drum passes place their notes. Both passes add into one shared wave,
 * which is then folded to the length of sixteen beats and normalised. The sting skips the table
 * and the folding and adds its sounds straight into its own wave.
 */
#include "tools/soundgen/music.h"

#include <cmath>

namespace {

constexpr float kMusicPeak = 0.6f;

struct Chord {
  int root;  // MIDI note
  bool minor;
};

struct Song {
  int bpm;          // 22050 * 60 / bpm is a whole number of frames, so beats fall on frames
  Chord chords[4];  // one a bar
  bool drums;
  bool arpeggio;
  bool syncopated_bass;
  // Feeds only the drum noise, so it has no effect on a song without drums.
  uint32_t seed;
};

Song music_song(MusicPiece piece) {
  switch (piece) {
    case MusicPiece::menu:
      return {120, {{57, true}, {53, false}, {60, false}, {55, false}}, true, true, false, 11};
    case MusicPiece::calm:
      return {100, {{50, true}, {58, false}, {53, false}, {60, false}}, false, true, false, 12};
    case MusicPiece::career:
      return {105, {{60, false}, {55, false}, {57, true}, {53, false}}, true, true, false, 13};
    case MusicPiece::garage:
      return {98, {{52, true}, {57, false}, {52, true}, {59, false}}, true, false, true, 14};
    case MusicPiece::results_win:
      return {126, {{60, false}, {65, false}, {67, false}, {60, false}}, true, true, false, 15};
    case MusicPiece::results_lose:
      return {84, {{57, true}, {62, true}, {64, false}, {57, true}}, false, true, false, 16};
  }
  // Reached only by a value outside the enum, which then gets the menu song.
  return {120, {{57, true}, {53, false}, {60, false}, {55, false}}, true, true, false, 11};
}

float midi_frequency(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f); }

void music_drums(Wave* wave, SynthRandom* random, float beat, int beats) {
  for (int b = 0; b < beats; ++b) {
    float at = beat * float(b);
    if (b % 2 == 0) synth_add_glide(wave, at, 0.25f, 120, 45, 0.9f, {1}, 0.001f, 0.2f);
    if (b % 2 == 1) {
      synth_add_noise(wave, random, at, 0.2f, 1800, 1800, 0.7f, 0.7f, 0.001f, 0.07f);
      synth_add_strike(wave, at, 190, 0.3f, {{1, 1, 0.05f}});
    }
    for (int h = 0; h < 2; ++h) {
      synth_add_noise(wave, random, at + beat * 0.5f * float(h), 0.05f, 8000, 8000, 0.7f, h ? 0.25f : 0.35f,
                      0.001f, 0.015f);
    }
  }
}

void music_harmony(Wave* wave, const Song& song, float beat) {
  std::vector<float> pad = {1, 0.3f, 0.1f};
  std::vector<float> bass = {1, 0.5f, 0.33f, 0.25f};
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& chord = song.chords[bar];
    int third = chord.minor ? 3 : 4;
    // A minor chord on 57 gives 57, 60 and 64; a major one on 53 gives 53, 57 and 60.
    int notes[3] = {chord.root, chord.root + third, chord.root + 7};
    float bar_start = beat * 4 * float(bar);
    // The pad lasts 4.2 beats, so it overlaps the next bar; in the last bar it runs to beat 16.2,
    // past the loop's end.
    for (int note : notes)
      synth_add_tone(wave, bar_start, beat * 4.2f, midi_frequency(note), 0.12f, pad, 0.3f, 0.5f);
    for (int b = 0; b < 4; ++b) {
      // When syncopated, beats 1 and 3 (counted from 0) come half a beat late. The last bass note
      // of a bar is a fifth above the others.
      float at = bar_start + beat * float(b) + (song.syncopated_bass && b % 2 ? beat * 0.5f : 0.0f);
      synth_add_tone(wave, at, beat * 0.45f, midi_frequency(chord.root - 24 + (b == 3 ? 7 : 0)), 0.35f, bass,
                     0.005f, 0.1f);
    }
    if (!song.arpeggio) continue;
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e) {
      int note = notes[pattern[e]] + 12;
      synth_add_strike(wave, bar_start + beat * 0.5f * float(e), midi_frequency(note), 0.2f,
                       {{1, 1, 0.2f}, {2, 0.4f, 0.1f}, {3, 0.2f, 0.05f}});
    }
  }
}

}  // namespace

Wave music_loop(MusicPiece piece) {
  Song song = music_song(piece);
  SynthRandom random(song.seed);
  const float beat = 60.0f / float(song.bpm);
  const int loop_frames = synth_frames(beat * 16);
  // Twice the loop, so that notes ringing past its end can be folded back onto its start.
  Wave wave(size_t(loop_frames) * 2, 0.0f);
  music_harmony(&wave, song, beat);
  if (song.drums) music_drums(&wave, &random, beat, 16);
  // The fold comes before normalising, because the added tail can raise the peak.
  for (int i = 0; i < loop_frames; ++i) wave[size_t(i)] += wave[size_t(loop_frames + i)];
  wave.resize(size_t(loop_frames));
  synth_normalize(&wave, kMusicPeak);
  return wave;
}

Wave music_launch_sting() {
  SynthRandom random(17);
  Wave wave = synth_silence(3.5f);
  std::vector<float> pad = {1, 0.45f, 0.25f, 0.12f};
  for (int note : {45, 52, 57, 60, 64})
    synth_add_tone(&wave, 0, 3.4f, midi_frequency(note), 0.2f, pad, 1.4f, 1.6f);
  // The noise lasts 1.5 s, so it ends where the low glide and the strike begin.
  synth_add_noise(&wave, &random, 0, 1.5f, 300, 6000, 0.8f, 0.3f, 1.4f, 0.1f);
  synth_add_glide(&wave, 1.5f, 0.6f, 110, 40, 1.0f, {1, 0.2f}, 0.002f, 0.5f);
  synth_add_strike(&wave, 1.5f, 880, 0.3f, {{1, 1, 0.8f}, {2.01f, 0.5f, 0.4f}, {3, 0.2f, 0.2f}});
  synth_normalize(&wave, kMusicPeak);
  return wave;
}
