/*
 * Checks the sound layer against the real event project: start-up, engine selection, volumes,
 * effects, music cues and the rendered engine mix. The functions under test share one global,
 * sound_bank, so the fixture starts it before each test and destroys it afterwards. Tests act
 * through the sound functions and read the result back from the event, parameter and cue handles,
 * sometimes changing a handle directly to see whether a later call overwrites it. Errors from the
 * audio library are not fatal; they go to the log, which LogCapture collects.
 */
#include "common/sound/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/audio_probe.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_bundle.h"

namespace {

// Each test gets a freshly started sound bank.
class Sound : public testing::Test {
 protected:
  // The capture ends with this method, so the lines logged during start-up are saved for the test
  // that checks them. Tests that need the log later create their own capture.
  void SetUp() override {
    LogCapture log;
    sound_init();
    init_log_ = log.lines();
  }
  // Without this the next test's sound_init would find the bank already started and change
  // nothing, so volumes, engine and playing cues would carry over.
  void TearDown() override { sound_destroy(); }

  // Looks an event up by path, independently of the bank, so that a handle stored there can be
  // compared with it. EXPECT is used because gtest's ASSERT macros cannot return from a function
  // that has a value to return.
  static Event event_at(const char* path) {
    Event e;
    EXPECT_EQ(sound_bank.event_system.getEvent(path, 0, &e), AUDIO_OK) << path;
    return e;
  }
  // The -1 is no volume that a test expects, so a failed read cannot pass for a match.
  static float volume_of(const Event& e) {
    float volume = -1;
    EXPECT_EQ(e.getVolume(&volume), AUDIO_OK);
    return volume;
  }
  static float value_of(const EventParameter& p) {
    float value = -1;
    EXPECT_EQ(p.getValue(&value), AUDIO_OK);
    return value;
  }
  // Takes the cue's index in music_prompts.
  static bool active(int cue) {
    bool value = false;
    EXPECT_EQ(sound_bank.music_prompts[cue].isActive(&value), AUDIO_OK) << "cue " << cue;
    return value;
  }

  std::vector<std::string> init_log_;
};

// Runs without the fixture, since reporting a result needs no started sound. Code 0 logs nothing.
// A code without a text of its own, such as 96 or the negative -1, becomes "Unknown error." The
// whole line is compared, so the prefix with its 68 and the space that ends the known texts matter
// too.
TEST(SoundCheckResult, LogsTheKitsTextAndGoesOn) {
  const struct {
    AudioResult code;
    const char* line;  // empty: nothing logged
  } cases[] = {
      {0, ""},
      {36, "<sound.cpp:68> FMOD error! (36) An invalid object handle was used. "},
      {37, "<sound.cpp:68> FMOD error! (37) An invalid parameter was passed to this function. "},
      {1, "<sound.cpp:68> FMOD error! (1) Tried to call lock a second time before unlock was called. "},
      {96, "<sound.cpp:68> FMOD error! (96) Unknown error."},
      {-1, "<sound.cpp:68> FMOD error! (-1) Unknown error."},
  };
  for (const auto& c : cases) {
    LogCapture log;
    sound_check_result(c.code);
    if (c.line[0] == '\0') {
      EXPECT_TRUE(log.lines().empty()) << c.code;
    } else {
      ASSERT_EQ(log.lines().size(), 1u) << c.code;
      EXPECT_EQ(log.lines()[0], c.line);
    }
  }
}

// After start-up the bank holds all effects and the cues 1 to 5 and 7, while the other cue slots
// stay null. No engine is selected, which is engine_type -1 with a null event, and cue 5 is
// already playing.
TEST_F(Sound, InitFetchesEveryEventCueAndParameterOfTheBundle) {
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(init_log_.empty()) << init_log_.front();
  EXPECT_TRUE(sound_bank.started);
  EXPECT_TRUE(sound_bank.master_category);
  EXPECT_TRUE(sound_bank.music_system);
  for (int i = 0; i < SOUND_EFFECT_COUNT; ++i) EXPECT_TRUE(sound_bank.effects[i]) << sound_effect_paths[i];
  for (int cue = 0; cue < SOUND_MUSIC_CUE_SLOTS; ++cue) {
    bool prepared = cue == 1 || cue == 2 || cue == 3 || cue == 4 || cue == 5 || cue == 7;
    EXPECT_EQ(bool(sound_bank.music_prompts[cue]), prepared) << "cue " << cue;
  }
  EXPECT_EQ(value_of(sound_bank.drift_dirt), 0);
  EXPECT_EQ(value_of(sound_bank.drift_asphalt), 0);
  EXPECT_EQ(sound_bank.engine_type, -1);
  EXPECT_FALSE(sound_bank.engine_event);
  EXPECT_TRUE(active(5));
  // The events the screens fetch by GUID are in the project too.
  for (const char* guid :
       {"{98744419-598b-4dea-8f91-ae84ca74c3f4}", "{0a25298c-1a6f-4581-b011-6b76e8fc0705}",
        "{3ab75179-3bac-46c3-b09d-2851b03bff5c}", "{abd4dda0-388d-47c6-b8d7-30aaee873b12}"}) {
    Event e;
    EXPECT_EQ(sound_bank.event_system.getEventByGUIDString(guid, 0, &e), AUDIO_OK) << guid;
  }
}

TEST_F(Sound, SecondInitChangesNothing) {
  // A copy of the handles; had the second start fetched or created anything anew, they would
  // differ.
  SoundBank before = sound_bank;
  LogCapture log;
  sound_init();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(sound_bank.event_system, before.event_system);
  EXPECT_EQ(sound_bank.effects[SOUND_UI_CAR_REV], before.effects[SOUND_UI_CAR_REV]);
  EXPECT_EQ(sound_bank.music_prompts[5], before.music_prompts[5]);
}

// The fixture has already started the sound, so it is destroyed first to make sound_init run in
// full. The bank counts as started even though the project did not load.
TEST_F(Sound, MissingProjectIsLoggedAndItsEventsStayNull) {
  sound_destroy();
  LogCapture log;
  {
    // The empty bundle is in place only while sound_init runs.
    TempBundle empty;
    sound_init();
  }
  EXPECT_TRUE(log.contains("FMOD error! (37) An invalid parameter was passed to this function. "));
  EXPECT_TRUE(log.contains("FMOD error! (30) "));
  EXPECT_TRUE(sound_bank.started);
  EXPECT_FALSE(sound_bank.effects[SOUND_CRASH]);
  EXPECT_FALSE(sound_bank.music_prompts[1]);
  // Users of the null handles only get logged errors.
  sound_bank.sfx_volume = 1;
  // Effects are skipped at volume 0, so the volume was set to 1 above to let the call reach the
  // null handle and log error 36.
  sound_start_effect(SOUND_CRASH);
  EXPECT_TRUE(log.contains("FMOD error! (36) An invalid object handle was used. "));
}

// Types 2 and 6 have numbered events, while 7, 0 and -1 fall back to the plain engine event.
// engine_type keeps the number asked for even then.
TEST_F(Sound, EngineEventFollowsTheEngineType) {
  const struct {
    int32_t type;
    const char* path;
  } cases[] = {
      {2, "dustrek_n/Race/Engine/engine2"}, {6, "dustrek_n/Race/Engine/engine6"},
      {7, "dustrek_n/Race/Engine/engine"},  {0, "dustrek_n/Race/Engine/engine"},
      {-1, "dustrek_n/Race/Engine/engine"},
  };
  for (const auto& c : cases) {
    sound_set_engine_event(c.type);
    EXPECT_EQ(sound_bank.engine_type, c.type);
    EXPECT_EQ(sound_bank.engine_event, event_at(c.path)) << c.type;
  }
}

// Selecting the current type again keeps the same event but puts its volume back to the effects
// volume, load to 0 and rpm to 1000. Each of the three is changed first, so a call that returned
// early would be noticed.
TEST_F(Sound, SameEngineTypeAgainResetsTheEvent) {
  sound_set_sfx_volume(0.8f);
  sound_set_engine_event(3);
  Event first = sound_bank.engine_event;
  EXPECT_EQ(volume_of(first), 0.8f);
  EXPECT_EQ(value_of(sound_bank.load), 0);
  EXPECT_EQ(value_of(sound_bank.rpm), 1000);

  ASSERT_EQ(sound_bank.rpm.setValue(6500), AUDIO_OK);
  ASSERT_EQ(sound_bank.load.setValue(1), AUDIO_OK);
  ASSERT_EQ(first.setVolume(0.1f), AUDIO_OK);
  LogCapture log;
  sound_set_engine_event(3);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(sound_bank.engine_event, first);
  EXPECT_EQ(volume_of(first), 0.8f);
  EXPECT_EQ(value_of(sound_bank.load), 0);
  EXPECT_EQ(value_of(sound_bank.rpm), 1000);
}

// The effects volume is stored as well as applied: set to 0.5 before any engine is selected, it
// reaches engine 4 when that is selected. A later change to 0.25 reaches the engine and the
// effects at once.
TEST_F(Sound, EffectsVolumeReachesTheEngineAndEveryEffect) {
  sound_set_sfx_volume(0.5f);
  EXPECT_FALSE(sound_bank.engine_event);  // no engine selected yet: nothing to set
  for (int i = 0; i < SOUND_EFFECT_COUNT; ++i)
    EXPECT_EQ(volume_of(sound_bank.effects[i]), 0.5f) << sound_effect_paths[i];
  sound_set_engine_event(4);
  EXPECT_EQ(volume_of(sound_bank.engine_event), 0.5f);
  sound_set_sfx_volume(0.25f);
  EXPECT_EQ(sound_bank.sfx_volume, 0.25f);
  EXPECT_EQ(volume_of(sound_bank.engine_event), 0.25f);
  EXPECT_EQ(volume_of(sound_bank.effects[SOUND_CHECKPOINT]), 0.25f);
}

TEST_F(Sound, EffectsStartOnlyWhileTheEffectsVolumeIsNotZero) {
  const Event& tick = sound_bank.effects[SOUND_TIMER_TICK];
  // Starts as true, so the false expected below has to come from isPlaying.
  bool playing = true;
  sound_set_sfx_volume(0);
  sound_start_effect(SOUND_TIMER_TICK);
  ASSERT_EQ(tick.isPlaying(&playing), AUDIO_OK);
  EXPECT_FALSE(playing);
  sound_set_sfx_volume(1);
  sound_start_effect(SOUND_TIMER_TICK);
  ASSERT_EQ(tick.isPlaying(&playing), AUDIO_OK);
  EXPECT_TRUE(playing);
}

// Cue 5 is begun by sound_init and has to survive both calls, the one with no other cue playing
// and the one that ends the other five.
TEST_F(Sound, StoppingMusicPromptsLeavesTheLaunchCue) {
  sound_stop_music_prompts();  // nothing of the screens plays yet
  EXPECT_TRUE(active(5));
  for (int cue : {1, 2, 3, 4, 7}) {
    // Begun directly on the handle, because sound_begin_music_cue would end the cue begun before
    // it and leave one to stop.
    ASSERT_EQ(sound_bank.music_prompts[cue].begin(), AUDIO_OK);
  }
  sound_stop_music_prompts();
  for (int cue : {1, 2, 3, 4, 7}) EXPECT_FALSE(active(cue)) << "cue " << cue;
  EXPECT_TRUE(active(5));
}

// Beginning cue 1 ends cue 3. Asking for cue 1 again while it plays does nothing at all, so cue 7,
// begun directly beside it, goes on. Cue 5 is left alone throughout.
TEST_F(Sound, ScreenMusicBeginsOnlyWhenItsCueIsNotPlaying) {
  sound_begin_music_cue(3);
  EXPECT_TRUE(active(3));
  sound_begin_music_cue(1);
  EXPECT_FALSE(active(3));
  EXPECT_TRUE(active(1));
  // Cue 1 already plays: it goes on and nothing else is ended.
  ASSERT_EQ(sound_bank.music_prompts[7].begin(), AUDIO_OK);
  sound_begin_music_cue(1);
  EXPECT_TRUE(active(1));
  EXPECT_TRUE(active(7));
  EXPECT_TRUE(active(5));
}

// The setter compares with the volume it stored last, not with the music system's own. After a
// direct change to 0.2, asking for 0.6 again is taken as no change and 0.2 stays.
TEST_F(Sound, MusicVolumeIsAppliedOnlyWhenItChanges) {
  float volume = -1;
  ASSERT_EQ(sound_bank.music_system.getVolume(&volume), AUDIO_OK);
  EXPECT_EQ(volume, 0);  // applied at start from the stored 0
  sound_set_music_volume(0.6f);
  ASSERT_EQ(sound_bank.music_system.getVolume(&volume), AUDIO_OK);
  EXPECT_EQ(volume, 0.6f);
  ASSERT_EQ(sound_bank.music_system.setVolume(0.2f), AUDIO_OK);
  sound_set_music_volume(0.6f);
  ASSERT_EQ(sound_bank.music_system.getVolume(&volume), AUDIO_OK);
  EXPECT_EQ(volume, 0.2f);
}

// A second of the engine at idle and at high revs: the pitch rises with rpm and the mix stays
// clear of the limiter.
TEST_F(Sound, EngineMixRisesInPitchWithRpmAndDoesNotClip) {
  int rate = 0;
  ASSERT_EQ(sound_bank.event_system.getOutputRate(&rate), AUDIO_OK);
  sound_set_sfx_volume(1);
  for (int type : {0, 2, 3, 4, 5, 6}) {
    sound_set_engine_event(type);
    // Set after the engine is selected, since selecting resets load to 0 and rpm to 1000.
    ASSERT_EQ(sound_bank.load.setValue(0.5f), AUDIO_OK);
    ASSERT_EQ(sound_bank.engine_event.start(), AUDIO_OK);
    std::vector<int> crossings;
    for (float rpm : {1500.0f, 6000.0f}) {
      ASSERT_EQ(sound_bank.rpm.setValue(rpm), AUDIO_OK);
      std::vector<float> second(static_cast<size_t>(rate));
      // A twentieth of a second is rendered and then overwritten, so the glide to the new rpm is
      // not measured with the steady sound.
      ASSERT_EQ(sound_bank.event_system.render(second.data(), rate / 20), AUDIO_OK);  // settle the glide
      ASSERT_EQ(sound_bank.event_system.render(second.data(), rate), AUDIO_OK);
      EXPECT_LT(audio_peak(second), 0.8f) << "engine " << type << " at " << rpm;
      // Silence would pass the peak check, so a minimum level is required too.
      EXPECT_GT(audio_rms(second), 0.02f) << "engine " << type << " at " << rpm;
      crossings.push_back(audio_zero_crossings(second));
    }
    // Zero crossings stand in for pitch. The rpm rises fourfold, from 1500 to 6000, but only more
    // than a doubling is required.
    EXPECT_GT(crossings[1], crossings[0] * 2) << "engine " << type;
    // Stopped so that the next engine is measured alone.
    ASSERT_EQ(sound_bank.engine_event.stop(true), AUDIO_OK);
  }
}

}  // namespace
