// A sound project file, beside one valid sample ("a.wav") its layers and tracks may name.
#include <cmath>
#include <numbers>
#include <string>

#include "platform/audio/audio_project.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// The project's folder with its sample, made once.
const std::string& project_folder() {
  static const std::string folder = [] {
    std::string path = fuzz_scratch_folder() + "/";
    // Four periods of a sine at half of full scale: the samples are 16-bit values, not fractions.
    AudioSample tone;
    tone.rate = 22050;
    for (int i = 0; i < 64; ++i)
      tone.frames.push_back(int16_t(16384 * std::sin(2 * std::numbers::pi * i / 16)));
    std::string wav = audio_wav_encode(tone);
    fuzz_write_file(path + "a.wav", reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
    return path;
  }();
  return folder;
}

}  // namespace

FUZZ_TARGET(sound_project) {
  const std::string path = project_folder() + "project.json";
  fuzz_write_file(path, data, size);
  AudioProject project;
  std::string error;
  if (audio_project_load(path, &project, &error) == AUDIO_OK) {
    for (const AudioEventDesc& event : project.events) {
      for (const AudioLayerDesc& layer : event.layers) {
        for (const AudioCurve& curve : layer.curves) audio_curve_value(curve, 0.5f);
      }
    }
  }
  return 0;
}
