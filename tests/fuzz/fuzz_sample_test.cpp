// The sample beside the sound-project target's inputs carries a signal: a seed of silence gives the
// fuzzer's projects nothing but zeros to play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/audio/audio_wav.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

TEST(FuzzSoundProjectSample, IsATonePlayingWellAboveSilence) {
  const auto target = std::find_if(fuzz_targets().begin(), fuzz_targets().end(),
                                   [](const FuzzTarget& t) { return t.name == "sound_project"; });
  ASSERT_NE(target, fuzz_targets().end());
  const std::string project = "{}";
  target->entry(reinterpret_cast<const uint8_t*>(project.data()), project.size());

  AudioSample sample;
  std::string error;
  ASSERT_TRUE(audio_wav_read(fuzz_scratch_folder() + "/a.wav", &sample, &error)) << error;
  ASSERT_FALSE(sample.frames.empty());
  int peak = 0, crossings = 0;
  for (size_t i = 0; i < sample.frames.size(); ++i) {
    peak = std::max(peak, std::abs(int(sample.frames[i])));
    if (i > 0 && (sample.frames[i - 1] < 0) != (sample.frames[i] < 0)) ++crossings;
  }
  EXPECT_GE(peak, 8192) << "a quarter of full scale at least";
  EXPECT_GE(crossings, 4) << "a wave, not a constant";
}

}  // namespace
