/*
 * Tests the audio kit through its public calls: result texts, the WAV codec, project loading,
 * events, categories, channels and music cues. The plain tests call the codec and the text lookup
 * directly. The fixture tests write generated sine tones and a JSON project to a temporary folder,
 * load them into an event system and judge the rendered output by its peak, RMS and zero
 * crossings. Playback is moved forward by rendering a chosen length of sound, so each check
 * depends on how much was rendered since the start, stop or parameter change before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_project.h"
#include "platform/audio/audio_result.h"
#include "platform/audio/audio_wav.h"
#include "platform/audio/event_system.h"
#include "tests/support/audio_probe.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Both the generated tones and the rendered output are counted at this rate, so 0.1 seconds is
// 4410 frames in a file and in a render alike.
constexpr int kRate = 44100;

// The stream is a temporary that closes at the end of the statement, so the whole file is on disk
// before a load opens it. Binary mode keeps WAV bytes from being changed as line ends. A failed
// write is not reported here; it shows up in the load that follows.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Makes a mono sine starting at phase zero. The amplitude is a fraction of full scale and must
// stay within 1, as the rounded value is narrowed to 16 bits: the default 0.5 peaks near 16384,
// which decodes to about 0.5.
AudioSample tone(float frequency, float seconds, float amplitude = 0.5f) {
  AudioSample sample;
  sample.rate = kRate;
  sample.frames.resize(size_t(seconds * kRate));
  for (size_t i = 0; i < sample.frames.size(); ++i) {
    sample.frames[i] =
        int16_t(std::lround(32767 * amplitude * std::sin(2 * 3.14159265f * frequency * float(i) / kRate)));
  }
  return sample;
}

// A project with a one-shot, a looping event with a pitch and a volume curve, a fading loop, three
// categories and music cues (cue 4 picks its track by parameter 1, cue 5 plays once).
const char* kProject = R"({
  "sound_project": 1,
  "categories": [{"name": "sfx"}, {"name": "ui", "parent": "sfx", "volume": 0.5}],
  "events": [
    {"path": "test/OneShot", "guid": "{11111111-2222-3333-4444-555555555555}", "category": "ui",
     "layers": [{"sample": "short.wav"}]},
    {"path": "test/Engine", "category": "sfx", "loop": true,
     "parameters": [{"name": "rpm", "min": 1000, "max": 8000, "value": 1000},
                    {"name": "load", "min": 0, "max": 1}],
     "layers": [{"sample": "low.wav",
                 "curves": [{"parameter": "rpm", "property": "pitch", "points": [[1000, 1], [8000, 4]]},
                            {"parameter": "load", "property": "volume", "points": [[0, 0], [1, 1]]}]}]},
    {"path": "test/Fading", "loop": true, "fadeout": 0.5, "layers": [{"sample": "low.wav"}]}
  ],
  "music": {
    "parameters": [{"id": 1}],
    "cues": [
      {"id": 4, "tracks": [{"sample": "high.wav", "when": {"parameter": 1, "min": 0.5, "max": 1}},
                           {"sample": "low.wav", "when": {"parameter": 1, "min": 0, "max": 0.49}}]},
      {"id": 5, "tracks": [{"sample": "short.wav", "loop": false}]}
    ]
  }
})";

// Gives each test its own folder and a freshly loaded system, so volumes, parameters and playing
// sounds do not carry over from one test to the next.
class AudioKit : public testing::Test {
 protected:
  // The samples are written before the project is loaded, because a load fails when a layer's
  // sample cannot be opened. The system must likewise be created, then initialized, then loaded.
  void SetUp() override {
    dir_ = folder_.path() + "/";
    write_file(dir_ + "short.wav", audio_wav_encode(tone(441, 0.1f)));
    // A 441 Hz tone has a period of exactly 100 frames, so one second holds 441 whole periods and
    // loops without a jump that would disturb the crossing counts. The 1764 Hz tone, with 25
    // frames to a period, does the same.
    write_file(dir_ + "low.wav", audio_wav_encode(tone(441, 1.0f)));
    write_file(dir_ + "high.wav", audio_wav_encode(tone(1764, 1.0f)));
    write_file(dir_ + "project.json", kProject);
    ASSERT_EQ(EventSystem_Create(&system_), AUDIO_OK);
    ASSERT_EQ(system_.init(32, 0, nullptr, 32), AUDIO_OK);
    ASSERT_EQ(system_.load((dir_ + "project.json").c_str(), nullptr, nullptr), AUDIO_OK);
  }

  void TearDown() override { system_.release(); }

  // Rendering is what makes time pass for the sounds, so calls made only to discard their result
  // still matter: they carry playback past a fade, a volume change or a sample's end.
  std::vector<float> render(float seconds) {
    std::vector<float> out(size_t(seconds * kRate));
    EXPECT_EQ(system_.render(out.data(), int(out.size())), AUDIO_OK);
    return out;
  }

  // A helper that returns a value cannot use the ASSERT macros, so a failed lookup is recorded and
  // a null handle comes back, on which later calls report an invalid handle.
  Event event(const char* path) {
    Event e;
    EXPECT_EQ(system_.getEvent(path, 0, &e), AUDIO_OK);
    return e;
  }

  bool playing(const Event& e) {
    bool value = false;
    EXPECT_EQ(e.isPlaying(&value), AUDIO_OK);
    return value;
  }

  bool active(const MusicPrompt& p) {
    bool value = false;
    EXPECT_EQ(p.isActive(&value), AUDIO_OK);
    return value;
  }

  TempDir folder_{"audio_kit_"};
  // Ends with a slash, so file names are appended directly.
  std::string dir_;
  EventSystem system_;
};

TEST(AudioResultText, CodesHaveTheirTexts) {
  // The unknown codes cover different spots: 50 lies between the known 1 and 95, 96 directly
  // follows 95, and -1 is negative.
  const struct {
    AudioResult code;
    const char* text;
  } cases[] = {
      // codes with the kit's texts, each with its trailing blank
      {1, "Tried to call lock a second time before unlock was called. "},
      {AUDIO_ERR_INVALID_HANDLE, "An invalid object handle was used. "},
      {AUDIO_ERR_INVALID_PARAM, "An invalid parameter was passed to this function. "},
      {95, "The music callback is required, but it has not been set. "},
      {AUDIO_ERR_EVENT_NOT_FOUND, "No loaded event has this path or GUID. "},
      // codes the kit does not know
      {50, "Unknown error."},
      {96, "Unknown error."},
      {-1, "Unknown error."},
  };
  for (const auto& c : cases) EXPECT_STREQ(audio_error_string(c.code), c.text) << c.code;
}

TEST(AudioWav, EncodedSampleDecodesAgain) {
  AudioSample in = tone(1000, 0.01f);
  AudioSample out;
  std::string error;
  ASSERT_TRUE(audio_wav_decode(audio_wav_encode(in), &out, &error)) << error;
  EXPECT_EQ(out.rate, kRate);
  ASSERT_EQ(out.frames.size(), in.frames.size());
  EXPECT_EQ(out.frames, in.frames);
}

// Every 16-bit value decodes and encodes back to itself, so a file survives any number of round trips.
TEST(AudioWav, EveryStoredValueSurvivesARoundTrip) {
  AudioSample all;
  all.rate = kRate;
  // The counter is an int because a 16-bit one could never pass 32767 to end the loop.
  for (int v = -32768; v <= 32767; ++v) all.frames.push_back(int16_t(v));
  std::string bytes = audio_wav_encode(all);
  AudioSample read;
  std::string error;
  ASSERT_TRUE(audio_wav_decode(bytes, &read, &error)) << error;
  ASSERT_EQ(read.frames.size(), all.frames.size());
  EXPECT_EQ(read.frames, all.frames);
  // Values are scaled by 1/32768, so the lowest gives exactly -1. Index 0 holds -32768, hence
  // index 32768 + 16384 holds 16384, which gives 0.5.
  EXPECT_EQ(read.at(0), -1.0f);
  EXPECT_EQ(read.at(32768 + 16384), 0.5f);
  EXPECT_EQ(audio_wav_encode(read), bytes);
}

// Channels mix down to their mean, rounded to the nearest value (halves away from zero).
TEST(AudioWav, AStereoFileMixesDownToTheRoundedMean) {
  AudioSample pairs;
  pairs.rate = kRate;
  pairs.frames = {1000, 2001, -3, -4, 32767, 32767, -32768, 32767};
  std::string bytes = audio_wav_encode(pairs);
  bytes[22] = 2;  // the channel count: the same values read as four left and right pairs
  AudioSample read;
  std::string error;
  ASSERT_TRUE(audio_wav_decode(bytes, &read, &error)) << error;
  // The means are 1500.5, -3.5, 32767 and -0.5. The third pair adds up to 65534, so the sum needs
  // more than 16 bits before it is halved.
  EXPECT_EQ(read.frames, (std::vector<int16_t>{1501, -4, 32767, -1}));
}

// Each case damages one part of a valid mono file with a 44-byte header. Byte 34 holds the bits
// per sample, bytes 24 to 27 the sample rate, and the data chunk begins at byte 36. Cutting at 60
// therefore keeps the data chunk's header but only 16 bytes of its samples.
TEST(AudioWav, RejectsWhatItCannotPlay) {
  std::string good = audio_wav_encode(tone(1000, 0.01f));
  std::string eight_bit = good;
  eight_bit[34] = 8;
  std::string truncated = good.substr(0, 60);
  std::string no_data = good.substr(0, 36);
  auto with_rate = [&](uint32_t rate) {
    std::string bytes = good;
    // The rate is stored lowest byte first: 999 is 0x3E7, written as E7 03 00 00.
    for (int i = 0; i < 4; ++i) bytes[24 + i] = char(rate >> (8 * i));
    return bytes;
  };
  // The rates 999 and 384001 sit one step outside the accepted range, so they pin both of its
  // ends.
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"hello", "not a RIFF WAVE file"},
      {eight_bit, "only 16-bit PCM"},
      {truncated, "runs past the end"},
      {no_data, "no data chunk"},
      {with_rate(0x7fffffff), "sample rate 2147483647 is outside 1000 to 384000"},
      {with_rate(999), "sample rate 999 is outside"},
      {with_rate(384001), "sample rate 384001 is outside"},
  };
  for (const auto& c : cases) {
    AudioSample out;
    std::string error;
    EXPECT_FALSE(audio_wav_decode(c.bytes, &out, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(AudioKit, BrokenProjectsAreRefusedWithTheirReason) {
  // The nesting limit must stop the parser long before these 100000 open brackets end. The string
  // is a named variable because the table below keeps only a pointer to its characters.
  const std::string deep = R"({"sound_project": 1, "x": )" + std::string(100000, '[');
  // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, and 3e9 exceeds the
  // largest 32-bit int, 2147483647. The two "already loaded" cases rely on the project from SetUp,
  // which holds test/OneShot and cue 5.
  const struct {
    const char* json;
    AudioResult code;
    const char* reason;
  } cases[] = {
      {"{", AUDIO_ERR_BAD_PROJECT, "offset"},
      {deep.c_str(), AUDIO_ERR_BAD_PROJECT, "broken.json: nested deeper than 256 levels"},
      {R"({"sound_project": 2})", AUDIO_ERR_BAD_PROJECT, "\"sound_project\" must be 1"},
      // numbers beyond what the kit holds
      {R"({"sound_project": 1, "events": [{"path": "x", "layers": [{"sample": "short.wav", "pitch": 1e39}]}]})",
       AUDIO_ERR_BAD_PROJECT, "events[0].layers[0]: \"pitch\" is out of range"},
      {R"({"sound_project": 1, "events": [{"path": "x", "volume": 1e39, "layers": [{"sample": "short.wav"}]}]})",
       AUDIO_ERR_BAD_PROJECT, "events[0]: \"volume\" is out of range"},
      {R"({"sound_project": 1, "events": [{"path": "x", "parameters": [{"name": "a"}], "layers": [{"sample":
          "short.wav", "curves": [{"parameter": "a", "property": "pitch", "points": [[0, 1], [1, 1e39]]}]}]}]})",
       AUDIO_ERR_BAD_PROJECT, "\"points\" hold a number out of range"},
      {R"({"sound_project": 1, "music": {"cues": [{"id": 3e9, "tracks": [{"sample": "short.wav"}]}]}})",
       AUDIO_ERR_BAD_PROJECT, "music.cues[0]: \"id\" is out of range"},
      {R"({"sound_project": 1, "music": {"parameters": [{"id": -3e9}]}})", AUDIO_ERR_BAD_PROJECT,
       "\"id\" is out of range"},
      {R"({"sound_project": 1, "events": [{"path": "x", "layers": []}]})", AUDIO_ERR_BAD_PROJECT,
       "events[0]: \"layers\" must list at least one layer"},
      {R"({"sound_project": 1, "events": [{"path": "x", "layers": [{"sample": "none.wav"}]}]})",
       AUDIO_ERR_BAD_SAMPLE, "events[0].layers[0]: cannot open"},
      {R"({"sound_project": 1, "events": [{"path": "x", "layers": [{"sample": "short.wav",
          "curves": [{"parameter": "rpm", "property": "pitch", "points": [[0, 1]]}]}]}]})",
       AUDIO_ERR_BAD_PROJECT, "has no parameter \"rpm\""},
      {R"({"sound_project": 1, "events": [{"path": "x", "parameters": [{"name": "a"}], "layers": [{"sample":
          "short.wav", "curves": [{"parameter": "a", "property": "pitch", "points": [[1, 1], [0, 2]]}]}]}]})",
       AUDIO_ERR_BAD_PROJECT, "\"points\" must rise in x"},
      {R"({"sound_project": 1, "events": [{"path": "x", "category": "nope", "layers": [{"sample": "short.wav"}]}]})",
       AUDIO_ERR_BAD_PROJECT, "unknown category \"nope\""},
      {R"({"sound_project": 1, "events": [{"path": "test/OneShot", "layers": [{"sample": "short.wav"}]}]})",
       AUDIO_ERR_BAD_PROJECT, "\"test/OneShot\" is already loaded"},
      {R"({"sound_project": 1, "music": {"cues": [{"id": 5, "tracks": [{"sample": "short.wav"}]}]}})",
       AUDIO_ERR_BAD_PROJECT, "music cue 5 is already loaded"},
  };
  for (const auto& c : cases) {
    write_file(dir_ + "broken.json", c.json);
    // The load returns only a code and its reason goes to the log. A new capture for each case
    // keeps a reason logged by an earlier one from matching.
    LogCapture log;
    EXPECT_EQ(system_.load((dir_ + "broken.json").c_str(), nullptr, nullptr), c.code) << c.json;
    EXPECT_TRUE(log.contains(c.reason)) << (log.lines().empty() ? "" : log.lines().back());
  }
  LogCapture log;
  EXPECT_EQ(system_.load((dir_ + "missing.json").c_str(), nullptr, nullptr), AUDIO_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(system_.load(nullptr, nullptr, nullptr), AUDIO_ERR_INVALID_PARAM);
  // A refused project leaves nothing behind.
  Event none;
  EXPECT_EQ(system_.getEvent("x", 0, &none), AUDIO_ERR_EVENT_NOT_FOUND);
  EXPECT_FALSE(none);
}

TEST_F(AudioKit, SystemRefusesCallsOutOfOrder) {
  EventSystem fresh;
  Event e;
  // A default-constructed handle refers to no system, which is a different error from a created
  // system that is not yet initialized.
  EXPECT_EQ(fresh.getEvent("test/OneShot", 0, &e), AUDIO_ERR_INVALID_HANDLE);
  ASSERT_EQ(EventSystem_Create(&fresh), AUDIO_OK);
  EXPECT_EQ(fresh.update(), AUDIO_ERR_NOT_INITIALIZED);
  // Zero channels are refused, and the system can still be released afterwards without having been
  // initialized.
  EXPECT_EQ(fresh.init(0, 0, nullptr, 0), AUDIO_ERR_INVALID_PARAM);
  EXPECT_EQ(fresh.release(), AUDIO_OK);
  EXPECT_EQ(system_.init(32, 0, nullptr, 32), AUDIO_ERR_ALREADY_INITIALIZED);
  bool silent = false;
  EXPECT_EQ(system_.isSilent(&silent), AUDIO_OK);
  EXPECT_TRUE(silent);
  EXPECT_EQ(system_.update(), AUDIO_OK);
}

TEST_F(AudioKit, EventsAreFoundByPathOrGuid) {
  Event by_path = event("test/OneShot");
  Event by_guid;
  ASSERT_EQ(system_.getEventByGUIDString("{11111111-2222-3333-4444-555555555555}", 0, &by_guid), AUDIO_OK);
  ASSERT_EQ(by_guid.start(), AUDIO_OK);
  EXPECT_TRUE(playing(by_path));  // one event, one handle, whichever way it was fetched

  Event missing;
  EXPECT_EQ(system_.getEvent("test/Nothing", 0, &missing), AUDIO_ERR_EVENT_NOT_FOUND);
  EXPECT_EQ(system_.getEventByGUIDString("{00000000-0000-0000-0000-000000000000}", 0, &missing),
            AUDIO_ERR_EVENT_NOT_FOUND);
  // The second argument must be 0 even when the path exists.
  EXPECT_EQ(system_.getEvent("test/OneShot", 1, &missing), AUDIO_ERR_INVALID_PARAM);
  EXPECT_FALSE(missing);
  // Calls on the null handle fail without harm.
  EXPECT_EQ(missing.start(), AUDIO_ERR_INVALID_HANDLE);
  EXPECT_EQ(missing.setVolume(1), AUDIO_ERR_INVALID_HANDLE);
}

TEST_F(AudioKit, OneShotPlaysOnceAndLoopsPlayUntilStopped) {
  Event shot = event("test/OneShot");
  Event engine = event("test/Engine");
  EventParameter load;
  ASSERT_EQ(engine.getParameter("load", &load), AUDIO_OK);
  // The load parameter starts at its minimum of 0, where the volume curve silences the engine;
  // without this the RMS check below would fail.
  ASSERT_EQ(load.setValue(1), AUDIO_OK);
  ASSERT_EQ(shot.start(), AUDIO_OK);
  ASSERT_EQ(engine.start(), AUDIO_OK);
  EXPECT_TRUE(playing(shot));
  // Twice the 0.1 seconds of short.wav, so the one-shot has ended while the loop goes on.
  render(0.2f);
  EXPECT_FALSE(playing(shot));
  EXPECT_TRUE(playing(engine));
  EXPECT_GT(audio_rms(render(0.5f)), 0.1f);

  // Passing true cuts the sound at once, so the very next render must be exactly zero.
  ASSERT_EQ(engine.stop(true), AUDIO_OK);
  EXPECT_FALSE(playing(engine));
  EXPECT_EQ(audio_peak(render(0.1f)), 0.0f);
}

TEST_F(AudioKit, SoftStopFadesOutWhileTheEventCountsAsStopped) {
  Event fading = event("test/Fading");
  ASSERT_EQ(fading.start(), AUDIO_OK);
  render(0.1f);
  // Passing false starts the event's 0.5 second fadeout.
  ASSERT_EQ(fading.stop(false), AUDIO_OK);
  EXPECT_FALSE(playing(fading));
  // Stays inside the fade, so the tail is still audible. Its last 4410 frames, a tenth of a
  // second, must be quieter than its first.
  std::vector<float> tail = render(0.4f);
  EXPECT_GT(audio_peak(tail), 0.05f);
  EXPECT_LT(audio_rms(std::vector<float>(tail.end() - 4410, tail.end())),
            audio_rms(std::vector<float>(tail.begin(), tail.begin() + 4410)));
  // Brings the time since the stop to 0.6 seconds, past the end of the fade.
  render(0.2f);
  EXPECT_EQ(audio_peak(render(0.1f)), 0.0f);
}

TEST_F(AudioKit, ParametersClampToTheirRangeAndDrivePitchAndVolume) {
  Event engine = event("test/Engine");
  EventParameter rpm, load, missing;
  ASSERT_EQ(engine.getParameter("rpm", &rpm), AUDIO_OK);
  ASSERT_EQ(engine.getParameter("load", &load), AUDIO_OK);
  EXPECT_EQ(engine.getParameter("boost", &missing), AUDIO_ERR_PARAMETER_NOT_FOUND);
  float low = 0, high = 0, value = 0;
  ASSERT_EQ(rpm.getRange(&low, &high), AUDIO_OK);
  EXPECT_EQ(low, 1000);
  EXPECT_EQ(high, 8000);
  ASSERT_EQ(rpm.setValue(20000), AUDIO_OK);
  ASSERT_EQ(rpm.getValue(&value), AUDIO_OK);
  EXPECT_EQ(value, 8000);
  // NaN compares false with both limits, so it cannot be clamped like 20000 and is refused
  // instead.
  EXPECT_EQ(rpm.setValue(NAN), AUDIO_ERR_INVALID_PARAM);

  // load 0 is silent through the volume curve; rpm 8000 plays at four times the pitch.
  ASSERT_EQ(engine.start(), AUDIO_OK);
  EXPECT_EQ(audio_peak(render(0.1f)), 0.0f);
  ASSERT_EQ(load.setValue(1), AUDIO_OK);
  render(0.05f);
  // A sine crosses zero twice per period, so half a second gives as many crossings as the
  // frequency in Hz: 441 at pitch 1 and 1764 at pitch 4. The short render before each count leaves
  // out the moment of the change.
  int fast = audio_zero_crossings(render(0.5f));
  ASSERT_EQ(rpm.setValue(1000), AUDIO_OK);
  render(0.05f);
  int slow = audio_zero_crossings(render(0.5f));
  EXPECT_NEAR(slow, 441, 5);
  EXPECT_NEAR(fast, 4 * 441, 20);
}

TEST_F(AudioKit, EventAndCategoryVolumesMultiply) {
  Event shot = event("test/OneShot");
  EventCategory master, ui, missing;
  // The project declares no "master" category. The system supplies it, and its volume also reaches
  // sounds in "ui".
  ASSERT_EQ(system_.getCategory("master", &master), AUDIO_OK);
  ASSERT_EQ(system_.getCategory("ui", &ui), AUDIO_OK);
  EXPECT_EQ(system_.getCategory("nope", &missing), AUDIO_ERR_CATEGORY_NOT_FOUND);
  // An event volume above 1 is refused, not clamped as a parameter is. The peak measured below
  // shows that the volume stayed at 1.
  EXPECT_EQ(shot.setVolume(1.5f), AUDIO_ERR_INVALID_PARAM);

  ASSERT_EQ(shot.start(), AUDIO_OK);
  float full = audio_peak(render(0.05f));  // source 0.5 through "ui" at 0.5
  EXPECT_NEAR(full, 0.25f, 0.01f);
  ASSERT_EQ(shot.setVolume(0.5f), AUDIO_OK);
  ASSERT_EQ(master.setVolume(0.5f), AUDIO_OK);
  ASSERT_EQ(shot.start(), AUDIO_OK);
  render(0.005f);
  // Halving both the event and the master volume leaves a quarter: 0.25 becomes about 0.0625. The
  // event was started again so that its 0.1 second sample covers both renders.
  EXPECT_NEAR(audio_peak(render(0.04f)), full * 0.25f, 0.01f);
}

TEST_F(AudioKit, PausedCategoryHoldsItsSoundsInSilence) {
  Event shot = event("test/OneShot");
  EventCategory sfx;
  ASSERT_EQ(system_.getCategory("sfx", &sfx), AUDIO_OK);
  ASSERT_EQ(shot.start(), AUDIO_OK);
  // The shot belongs to "ui", so pausing its parent "sfx" must reach down to it.
  ASSERT_EQ(sfx.setPaused(true), AUDIO_OK);
  // Five times the sample's length: the shot can still be playing afterwards only if its position
  // stood still during the pause.
  EXPECT_EQ(audio_peak(render(0.5f)), 0.0f);
  EXPECT_TRUE(playing(shot));
  ASSERT_EQ(sfx.setPaused(false), AUDIO_OK);
  EXPECT_GT(audio_peak(render(0.05f)), 0.1f);
}

TEST_F(AudioKit, ChannelsRunOut) {
  EventSystem small;
  ASSERT_EQ(EventSystem_Create(&small), AUDIO_OK);
  // Two channels, and each event here has a single layer. The engine is silent at load 0 but still
  // occupies its channel, so the third event finds none.
  ASSERT_EQ(small.init(2, 0, nullptr, 0), AUDIO_OK);
  ASSERT_EQ(small.load((dir_ + "project.json").c_str(), nullptr, nullptr), AUDIO_OK);
  Event a, b, c;
  ASSERT_EQ(small.getEvent("test/OneShot", 0, &a), AUDIO_OK);
  ASSERT_EQ(small.getEvent("test/Engine", 0, &b), AUDIO_OK);
  ASSERT_EQ(small.getEvent("test/Fading", 0, &c), AUDIO_OK);
  EXPECT_EQ(a.start(), AUDIO_OK);
  EXPECT_EQ(b.start(), AUDIO_OK);
  EXPECT_EQ(a.start(), AUDIO_OK);  // starting over reuses its own channel
  EXPECT_EQ(c.start(), AUDIO_ERR_NO_FREE_CHANNEL);
  small.release();
}

TEST_F(AudioKit, MusicCuesBeginEndAndPickTracksByParameter) {
  MusicSystem music;
  ASSERT_EQ(system_.getMusicSystem(&music), AUDIO_OK);
  MusicPrompt results, launch, missing;
  ASSERT_EQ(music.prepareCue(4, &results), AUDIO_OK);
  ASSERT_EQ(music.prepareCue(5, &launch), AUDIO_OK);
  EXPECT_EQ(music.prepareCue(9, &missing), AUDIO_ERR_CUE_NOT_FOUND);
  EXPECT_EQ(music.setParameterValue(2, 1), AUDIO_ERR_PARAMETER_NOT_FOUND);
  EXPECT_FALSE(active(results));

  // The value 1 lies in the 0.5 to 1 range of high.wav, giving 1764 crossings in half a second.
  // The later value 0 selects low.wav, giving 441.
  ASSERT_EQ(music.setParameterValue(1, 1), AUDIO_OK);
  ASSERT_EQ(results.begin(), AUDIO_OK);
  EXPECT_TRUE(active(results));
  EXPECT_NEAR(audio_zero_crossings(render(0.5f)), 1764, 20);
  ASSERT_EQ(music.setParameterValue(1, 0), AUDIO_OK);
  // The cue is begun again after the parameter change, so that the track is chosen by the new
  // value.
  ASSERT_EQ(results.begin(), AUDIO_OK);
  EXPECT_NEAR(audio_zero_crossings(render(0.5f)), 441, 10);

  ASSERT_EQ(music.setVolume(0), AUDIO_OK);
  render(0.01f);  // the volume glides over one block
  EXPECT_EQ(audio_peak(render(0.1f)), 0.0f);
  ASSERT_EQ(results.end(), AUDIO_OK);
  EXPECT_FALSE(active(results));

  // A cue without a looping track ends by itself.
  ASSERT_EQ(launch.begin(), AUDIO_OK);
  EXPECT_TRUE(active(launch));
  // Longer than the 0.1 seconds of the cue's only track, which the project marks as not looping.
  render(0.2f);
  EXPECT_FALSE(active(launch));
}

}  // namespace
