// Writes the game's sounds into the bundle: synthesised samples under "sounds/" and the two sound
// projects, "dustrek.fev" (effects) and "dustrek_music.fev" (music), in the kit's JSON format.
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_wav.h"
#include "platform/base/paths.h"
#include "tools/soundgen/effects.h"
#include "tools/soundgen/music.h"

namespace {

using Points = std::vector<std::pair<float, float>>;
using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Each point pairs a value of the named parameter with the pitch or volume it gives. The names are
// bare pointers, so they must outlive the description; here they are literals.
struct CurveDesc {
  const char* parameter;
  const char* property;
  Points points;
};

struct LayerDesc {
  std::string sample;
  float volume;
  std::vector<CurveDesc> curves;
};

struct ParameterDesc {
  const char* name;
  float min, max, value;
};

// The descriptions below are filled in by position, so a new or moved field must be matched in
// each braced list. An empty guid means the event is written without one.
struct EventDesc {
  std::string path;
  std::string guid;
  const char* category;
  float volume;
  bool loop;
  float fadeout;
  std::vector<ParameterDesc> parameters;
  std::vector<LayerDesc> layers;
};

// The 16-bit values of a wave in [-1, 1] (clamped beyond), v / 32768 nearest to each; +1 holds at the
// highest value there is.
std::vector<int16_t> stored_values(const Wave& wave) {
  std::vector<int16_t> values;
  values.reserve(wave.size());
  for (float value : wave) {
    // -1 becomes -32768, which fits, but +1 becomes 32768, one more than int16_t can hold, so the
    // result stays in a long until it is limited to 32767. 0.5 is stored as 16384.
    const long stored = std::lround(std::clamp(value, -1.0f, 1.0f) * 32768.0f);
    values.push_back(int16_t(std::min(stored, 32767L)));
  }
  return values;
}

// Turns waves into WAV files while the descriptions are being built. A failed write does not stop
// the run: it is reported and remembered in ok_, which is never set back, so ok() gives the full
// answer only after the last add.
class SampleWriter {
 public:
  explicit SampleWriter(std::string bundle) : bundle_(std::move(bundle)) {}

  // Writes the sample and returns its path relative to the bundle.
  std::string add(const std::string& name, const Wave& wave) {
    std::string relative = "sounds/" + name + ".wav";
    AudioSample sample{stored_values(wave), kSynthRate};
    if (!path_write_file_atomic(path_join(bundle_, relative), audio_wav_encode(sample))) {
      std::fprintf(stderr, "soundgen: cannot write %s\n", relative.c_str());
      ok_ = false;
    }
    // The path is returned even after a failed write, so the event list still gets built in full.
    return relative;
  }

  bool ok() const { return ok_; }

 private:
  std::string bundle_;
  bool ok_ = true;
};

// Describes a sound played once from a single sample. The volume goes on the event while the layer
// stays at 1. Callers needing another fadeout or a guid change the returned description.
EventDesc one_shot(const std::string& path, const char* category, const std::string& sample,
                   float volume = 1) {
  return {path, "", category, volume, false, 0.05f, {}, {{sample, 1, {}}}};
}

// Describes one engine as two looping layers, on and off the throttle, and writes both samples on
// the way. Both follow rpm alike, while load shifts the balance: at load 0 the off layer's curve
// is at 1 and the on layer's at 0.15, at load 1 they are at 0.35 and 1.
EventDesc engine_event(SampleWriter* samples, int type) {
  // Type 3 gives "engine3", "engine3_on" and "engine3_off"; a type outside 2 to 6 gets the plain
  // names. The range has to match the types for which sfx_engine has a loop of their own.
  std::string suffix = type >= 2 && type <= 6 ? std::to_string(type) : "";
  // Both ends lie on pitch = rpm / 3300: about 0.09 at 300 rpm and 3.03 at 10000, so a straight
  // line between them passes through 1 at the rpm the loops are based on.
  Points pitch = {{300, 300 / kEngineLoopRpm}, {10000, 10000 / kEngineLoopRpm}};
  Points rpm_volume = {{500, 0.7f}, {9000, 1.0f}};
  return {
      "dustrek_n/Race/Engine/engine" + suffix,
      "",
      "race",
      0.8f,
      true,
      0.15f,
      {{"rpm", 0, 10000, 1000}, {"load", 0, 1, 0}},
      {{samples->add("engine" + suffix + "_on", sfx_engine(type, true)),
        1,
        {{"rpm", "pitch", pitch}, {"rpm", "volume", rpm_volume}, {"load", "volume", {{0, 0.15f}, {1, 1}}}}},
       {samples->add("engine" + suffix + "_off", sfx_engine(type, false)),
        1,
        {{"rpm", "pitch", pitch}, {"rpm", "volume", rpm_volume}, {"load", "volume", {{0, 1}, {1, 0.35f}}}}}}};
}

// Builds the list of effect events and writes their samples as it goes, so a second call would
// write the files again. The project file keeps this order.
std::vector<EventDesc> effect_events(SampleWriter* s) {
  std::vector<EventDesc> events;
  // Each layer follows its own drift parameter. Both parameters are set to 0 here, where the
  // volume curves are 0 too, so neither layer is heard until its parameter rises. The asphalt
  // curve has an extra point that already gives 0.3 at 0.1.
  events.push_back(
      {"dustrek_n/Race/Engine/surface",
       "",
       "race",
       0.9f,
       true,
       0.15f,
       {{"drift_dirt", 0, 1, 0}, {"drift_asphalt", 0, 1, 0}},
       {{s->add("surface_dirt", sfx_surface_dirt()),
         1,
         {{"drift_dirt", "volume", {{0, 0}, {1, 1}}}, {"drift_dirt", "pitch", {{0, 0.9f}, {1, 1.1f}}}}},
        {s->add("surface_asphalt", sfx_surface_asphalt()),
         1,
         {{"drift_asphalt", "volume", {{0, 0}, {0.1f, 0.3f}, {1, 1}}},
          {"drift_asphalt", "pitch", {{0, 0.95f}, {1, 1.05f}}}}}}});
  events.push_back(one_shot("dustrek_n/Race/TimerTick", "race", s->add("timer_tick", sfx_timer_tick())));
  events.push_back(one_shot("dustrek_n/Race/Checkpoint", "race", s->add("checkpoint", sfx_checkpoint())));
  events.push_back(one_shot("dustrek_n/Race/CheckpointBehind", "race",
                            s->add("checkpoint_behind", sfx_checkpoint_behind())));
  events.push_back(one_shot("dustrek_n/Race/Start", "race", s->add("start", sfx_start())));
  events.push_back(one_shot("dustrek_n/Race/Crash", "race", s->add("crash", sfx_crash())));
  events.push_back(one_shot("dustrek_n/Race/HitWood", "race", s->add("hit_wood", sfx_hit_wood())));
  events.push_back(one_shot("dustrek_n/Race/HitTree", "race", s->add("hit_tree", sfx_hit_tree())));
  events.push_back(one_shot("dustrek_n/Race/HitRubber", "race", s->add("hit_rubber", sfx_hit_rubber())));
  events.push_back(one_shot("dustrek_n/Race/HitHay", "race", s->add("hit_hay", sfx_hit_hay())));
  events.push_back(one_shot("dustrek_n/Race/Shift", "race", s->add("shift", sfx_shift()), 0.7f));
  events.push_back(
      one_shot("dustrek_n/Race/ShiftDown", "race", s->add("shift_down", sfx_shift_down()), 0.7f));
  EventDesc cheer = one_shot("dustrek_n/Race/Cheer", "ui", s->add("cheer", sfx_cheer()));
  cheer.fadeout = 0.5f;
  events.push_back(cheer);
  events.push_back(one_shot("dustrek_n/Race/Medal", "ui", s->add("medal", sfx_medal())));
  events.push_back({"dustrek_n/Race/Ambience/rain",
                    "",
                    "ambience",
                    1,
                    true,
                    1.0f,
                    {},
                    {{s->add("ambience_rain", sfx_ambience_rain()), 1, {}}}});
  events.push_back({"dustrek_n/Race/Ambience/wind",
                    "",
                    "ambience",
                    1,
                    true,
                    1.0f,
                    {},
                    {{s->add("ambience_wind", sfx_ambience_wind()), 1, {}}}});
  events.push_back(one_shot("dustrek_n/UI/SmallButtonUp", "ui", s->add("small_button_up", sfx_button(2000))));
  events.push_back(
      one_shot("dustrek_n/UI/SmallButtonDown", "ui", s->add("small_button_down", sfx_button(1400))));
  events.push_back(
      one_shot("dustrek_n/UI/SlideSmall", "ui", s->add("slide_small", sfx_slide(0.25f, 800, 3000))));
  events.push_back(one_shot("dustrek_n/UI/SlideBig", "ui", s->add("slide_big", sfx_slide(0.6f, 400, 2500))));
  events.push_back(
      one_shot("dustrek_n/UI/SlideTiny", "ui", s->add("slide_tiny", sfx_slide(0.12f, 1500, 4000))));
  events.push_back(one_shot("dustrek_n/UI/Confirm", "ui", s->add("confirm", sfx_confirm())));
  events.push_back(
      one_shot("dustrek_n/UI/ChallengeAlert", "ui", s->add("challenge_alert", sfx_challenge_alert())));
  events.push_back(one_shot("dustrek_n/UI/GarageGears", "ui", s->add("garage_gears", sfx_garage_gears())));
  events.push_back(one_shot("dustrek_n/UI/GarageDrill", "ui", s->add("garage_drill", sfx_garage_drill())));
  events.push_back(one_shot("dustrek_n/UI/Passes", "ui", s->add("passes", sfx_passes())));
  events.push_back(one_shot("dustrek_n/UI/Coins", "ui", s->add("coins", sfx_coins())));
  events.push_back(one_shot("dustrek_n/UI/CarRev", "ui", s->add("car_rev", sfx_car_rev())));
  // Type 1 is left out because engine_event would give it the same path and sample names as type
  // 0.
  for (int type : {0, 2, 3, 4, 5, 6}) events.push_back(engine_event(s, type));
  // Events the screens fetch by GUID.
  const std::pair<const char*, const char*> by_guid[] = {
      {"dustrek_n/UI/Fanfare", "{98744419-598b-4dea-8f91-ae84ca74c3f4}"},
      {"dustrek_n/UI/LevelUp", "{0a25298c-1a6f-4581-b011-6b76e8fc0705}"},
      {"dustrek_n/UI/MedalReveal", "{3ab75179-3bac-46c3-b09d-2851b03bff5c}"},
      {"dustrek_n/UI/Step", "{abd4dda0-388d-47c6-b8d7-30aaee873b12}"},
  };
  // These two arrays and by_guid are matched by index, and the loop's bound of 4 is written by
  // hand, so an added event needs an entry in all three and a new bound.
  const Wave guid_waves[] = {sfx_fanfare(), sfx_level_up(), sfx_medal_reveal(), sfx_step()};
  const char* guid_samples[] = {"fanfare", "level_up", "medal_reveal", "step"};
  for (int i = 0; i < 4; ++i) {
    EventDesc event = one_shot(by_guid[i].first, "ui", s->add(guid_samples[i], guid_waves[i]));
    event.guid = by_guid[i].second;
    events.push_back(event);
  }
  return events;
}

void write_points(JsonWriter* w, const Points& points) {
  w->StartArray();
  for (const auto& [x, y] : points) {
    w->StartArray();
    w->Double(x);
    w->Double(y);
    w->EndArray();
  }
  w->EndArray();
}

// Parameters and layers become nested arrays, written even when empty, as a one-shot's parameters
// are; only the guid is left out when it has no value.
void write_event(JsonWriter* w, const EventDesc& e) {
  w->StartObject();
  w->Key("path");
  w->String(e.path.c_str());
  if (!e.guid.empty()) {
    w->Key("guid");
    w->String(e.guid.c_str());
  }
  w->Key("category");
  w->String(e.category);
  w->Key("volume");
  w->Double(e.volume);
  w->Key("loop");
  w->Bool(e.loop);
  w->Key("fadeout");
  w->Double(e.fadeout);
  w->Key("parameters");
  w->StartArray();
  for (const auto& p : e.parameters) {
    w->StartObject();
    w->Key("name");
    w->String(p.name);
    w->Key("min");
    w->Double(p.min);
    w->Key("max");
    w->Double(p.max);
    w->Key("value");
    w->Double(p.value);
    w->EndObject();
  }
  w->EndArray();
  w->Key("layers");
  w->StartArray();
  for (const auto& layer : e.layers) {
    w->StartObject();
    w->Key("sample");
    w->String(layer.sample.c_str());
    w->Key("volume");
    w->Double(layer.volume);
    w->Key("curves");
    w->StartArray();
    for (const auto& c : layer.curves) {
      w->StartObject();
      w->Key("parameter");
      w->String(c.parameter);
      w->Key("property");
      w->String(c.property);
      w->Key("points");
      write_points(w, c.points);
      w->EndObject();
    }
    w->EndArray();
    w->EndObject();
  }
  w->EndArray();
  w->EndObject();
}

// A project file being written: its object is open after the format key.
class ProjectText {
 public:
  ProjectText() : writer_(buffer_) {
    // RapidJSON cuts extra decimals off rather than rounding them: 300 / 3300 = 0.090909... is
    // written as 0.0909.
    writer_.SetMaxDecimalPlaces(4);
    writer_.StartObject();
    writer_.Key("sound_project");
    writer_.Int(1);
  }
  JsonWriter& writer() { return writer_; }
  // Closes the object the constructor opened, so the caller must have ended its own arrays and
  // objects first, and may call this only once. The text is copied out, and so outlives the
  // project.
  std::string finish() {
    writer_.EndObject();
    return std::string(buffer_.GetString(), buffer_.GetSize()) + "\n";
  }

 private:
  // Declared before writer_, because members are initialised in this order and the writer's
  // constructor is given the buffer.
  rapidjson::StringBuffer buffer_;
  JsonWriter writer_;
};

std::string effects_project(SampleWriter* samples) {
  ProjectText project;
  JsonWriter& w = project.writer();
  w.Key("categories");
  w.StartArray();
  // Name and parent: ambience sits under race, race and ui under sfx, and sfx under master, which
  // has no entry of its own. A parent that is listed comes before its children.
  const char* categories[][2] = {{"sfx", "master"}, {"race", "sfx"}, {"ambience", "race"}, {"ui", "sfx"}};
  for (const auto& c : categories) {
    w.StartObject();
    w.Key("name");
    w.String(c[0]);
    w.Key("parent");
    w.String(c[1]);
    w.EndObject();
  }
  w.EndArray();
  w.Key("events");
  w.StartArray();
  for (const EventDesc& e : effect_events(samples)) write_event(&w, e);
  w.EndArray();
  return project.finish();
}

struct TrackDesc {
  std::string sample;
  bool loop;
  float when_min, when_max;  // on music parameter 1; min > max: always
};

// Makes the loops and the sting, then the project that groups them into cues. Each cue's number is
// written out with it, so the ids need not be consecutive. Cue 4 has two tracks, told apart by
// ranges of parameter 1.
std::string music_project(SampleWriter* s) {
  std::string win = s->add("music_results_win", music_loop(MusicPiece::results_win));
  std::string lose = s->add("music_results_lose", music_loop(MusicPiece::results_lose));
  const std::pair<int, std::vector<TrackDesc>> cues[] = {
      {1, {{s->add("music_menu", music_loop(MusicPiece::menu)), true, 1, 0}}},
      {2, {{s->add("music_calm", music_loop(MusicPiece::calm)), true, 1, 0}}},
      {3, {{s->add("music_career", music_loop(MusicPiece::career)), true, 1, 0}}},
      // The results music: the winner's tune when parameter 1 is set high, the other below.
      {4, {{win, true, 0.5f, 1}, {lose, true, 0, 0.49f}}},
      {5, {{s->add("music_launch", music_launch_sting()), false, 1, 0}}},
      {7, {{s->add("music_garage", music_loop(MusicPiece::garage)), true, 1, 0}}},
  };
  ProjectText project;
  JsonWriter& w = project.writer();
  w.Key("music");
  w.StartObject();
  w.Key("parameters");
  w.StartArray();
  w.StartObject();
  w.Key("id");
  w.Int(1);
  w.Key("min");
  w.Double(0);
  w.Key("max");
  w.Double(1);
  w.Key("value");
  w.Double(0);
  w.EndObject();
  w.EndArray();
  w.Key("cues");
  w.StartArray();
  for (const auto& [id, tracks] : cues) {
    w.StartObject();
    w.Key("id");
    w.Int(id);
    w.Key("tracks");
    w.StartArray();
    for (const TrackDesc& t : tracks) {
      w.StartObject();
      w.Key("sample");
      w.String(t.sample.c_str());
      w.Key("loop");
      w.Bool(t.loop);
      // A range of {1, 0} fails this test and no condition is written; {0.5, 1} passes and gives
      // the track its condition.
      if (t.when_min <= t.when_max) {
        w.Key("when");
        w.StartObject();
        w.Key("parameter");
        w.Int(1);
        w.Key("min");
        w.Double(t.when_min);
        w.Key("max");
        w.Double(t.when_max);
        w.EndObject();
      }
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return project.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen BUNDLE_DIR\n");
    return 2;
  }
  std::string bundle = argv[1];
  if (!path_make_dirs(path_join(bundle, "sounds"))) {
    std::fprintf(stderr, "soundgen: cannot create %s/sounds\n", bundle.c_str());
    return 1;
  }
  SampleWriter samples(bundle);
  // Each project's text, and with it the samples it names, is made before the project file is
  // written. If the effects project cannot be written, && skips the music altogether, samples
  // included.
  bool written = path_write_file_atomic(path_join(bundle, "dustrek.fev"), effects_project(&samples)) &&
                 path_write_file_atomic(path_join(bundle, "dustrek_music.fev"), music_project(&samples));
  // A sample that failed does not make the project writes fail, so it has to be asked about
  // separately, once both projects are built.
  if (!written || !samples.ok()) {
    std::fprintf(stderr, "soundgen: cannot write the sound projects into %s\n", bundle.c_str());
    return 1;
  }
  return 0;
}
