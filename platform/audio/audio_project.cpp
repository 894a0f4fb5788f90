/*
 * Turns a JSON sound project into the descriptions and loaded samples of an AudioProject, and
 * evaluates the curves it holds. The reader walks the document from the top, and each item method
 * appends its description to the output before it reads nested lists, because the nested methods
 * attach to the last event, layer or cue. One result and one error text are shared by all the
 * methods, so a fault anywhere ends the walk. What was appended before the fault stays in the
 * output, which is complete only when the result is AUDIO_OK.
 */
#include "platform/audio/audio_project.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <map>

#include "platform/base/json_depth.h"
#include "platform/base/paths.h"

namespace {

// Whether a JSON number fits a float: beyond it the value would read as infinity, pass every
// "above 0" check and reach the mixer as NaN.
bool within_float(double value) { return std::fabs(value) <= double(FLT_MAX); }

// Reads one project; the first fault it meets becomes `error` and stops the reading.
class ProjectReader {
 public:
  ProjectReader(std::string folder, AudioProject* out) : folder_(std::move(folder)), out_(out) {}

  // After a fault in one section the later ones read no items, because read_list tests ok() before
  // each item.
  AudioResult read(const rapidjson::Value& root) {
    // The tests run from left to right because RapidJSON asserts on a member lookup in a
    // non-object and on GetInt for a value that is not an int. A version written as 1.0 is parsed
    // as a double and is refused.
    if (!root.IsObject() || !root.HasMember("sound_project") || !root["sound_project"].IsInt() ||
        root["sound_project"].GetInt() != 1) {
      return fail("\"sound_project\" must be 1");
    }
    if (root.HasMember("categories")) read_list(root["categories"], "categories", &ProjectReader::category);
    if (root.HasMember("events")) read_list(root["events"], "events", &ProjectReader::event);
    if (root.HasMember("music")) music(root["music"]);
    return result_;
  }

  const std::string& error() const { return error_; }

 private:
  using ItemReader = void (ProjectReader::*)(const rapidjson::Value&, const std::string&);

  // Later faults are often consequences of the first, so they change neither the code nor the
  // text. Callers may therefore go on with fallback values and call this again.
  AudioResult fail(const std::string& reason, AudioResult code = AUDIO_ERR_BAD_PROJECT) {
    if (result_ == AUDIO_OK) {
      result_ = code;
      error_ = reason;
    }
    return result_;
  }

  bool ok() const { return result_ == AUDIO_OK; }

  // Runs one item method over a list and hands it the item's place in the document. The places
  // nest, so a message can begin with "events[2].layers[0]".
  void read_list(const rapidjson::Value& list, const std::string& where, ItemReader item) {
    if (!list.IsArray()) {
      fail(where + ": not a list");
      return;
    }
    for (rapidjson::SizeType i = 0; i < list.Size() && ok(); ++i) {
      if (!list[i].IsObject()) {
        fail(where + "[" + std::to_string(i) + "]: not an object");
        return;
      }
      (this->*item)(list[i], where + "[" + std::to_string(i) + "]");
    }
  }

  // Returns the fallback on a fault as well as for an absent optional key, so the caller has to
  // ask ok() to tell them apart. An optional text may be empty; a required one may not.
  std::string text(const rapidjson::Value& v, const char* key, const std::string& where, bool required,
                   const std::string& fallback = "") {
    if (!v.HasMember(key)) {
      if (required) fail(where + ": \"" + key + "\" missing");
      return fallback;
    }
    if (!v[key].IsString() || (required && v[key].GetStringLength() == 0)) {
      fail(where + ": \"" + key + "\" must be a non-empty text");
      return fallback;
    }
    return v[key].GetString();
  }

  float number(const rapidjson::Value& v, const char* key, const std::string& where, float fallback,
               bool required = false) {
    if (!v.HasMember(key)) {
      if (required) fail(where + ": \"" + key + "\" missing");
      return fallback;
    }
    if (!v[key].IsNumber()) {
      fail(where + ": \"" + key + "\" must be a number");
      return fallback;
    }
    double value = v[key].GetDouble();
    // The check comes before the narrowing: 1e39 is a valid double but lies beyond the largest
    // float.
    if (!within_float(value)) {
      fail(where + ": \"" + key + "\" is out of range");
      return fallback;
    }
    return float(value);
  }

  // An id: a number that converts to an int (a fraction is cut off).
  int whole(const rapidjson::Value& v, const char* key, const std::string& where) {
    if (!v.HasMember(key)) {
      fail(where + ": \"" + key + "\" missing");
      return 0;
    }
    if (!v[key].IsNumber()) {
      fail(where + ": \"" + key + "\" must be a number");
      return 0;
    }
    // The fraction is cut before the range test, so 2147483647.5 still gives 2147483647, while
    // 2147483648 is refused. The test is needed because converting an out-of-range double to int
    // is undefined.
    double value = std::trunc(v[key].GetDouble());
    if (!(value >= double(INT_MIN) && value <= double(INT_MAX))) {
      fail(where + ": \"" + key + "\" is out of range");
      return 0;
    }
    return int(value);
  }

  bool flag(const rapidjson::Value& v, const char* key, const std::string& where, bool fallback) {
    if (!v.HasMember(key)) return fallback;
    if (!v[key].IsBool()) {
      fail(where + ": \"" + key + "\" must be true or false");
      return fallback;
    }
    return v[key].GetBool();
  }

  // Loads a sample file once per name and gives later users the same pointer. The name is taken
  // relative to the project's folder. The cache compares names as written, so two spellings of one
  // path load twice.
  const AudioSample* sample(const rapidjson::Value& v, const std::string& where) {
    std::string name = text(v, "sample", where, true);
    if (!ok()) return nullptr;
    auto found = samples_by_name_.find(name);
    if (found != samples_by_name_.end()) return found->second;
    auto loaded = std::make_unique<AudioSample>();
    std::string reason;
    if (!audio_wav_read(folder_ + name, loaded.get(), &reason)) {
      fail(where + ": " + reason, AUDIO_ERR_BAD_SAMPLE);
      return nullptr;
    }
    // Mixing and looping need at least one frame to read, so an empty sample is refused here.
    if (loaded->frames.empty()) {
      fail(where + ": " + name + " holds no sound", AUDIO_ERR_BAD_SAMPLE);
      return nullptr;
    }
    // Moving the owning pointer into the project leaves the sample itself at its address, so this
    // raw pointer stays good for as long as the project keeps the sample.
    const AudioSample* kept = loaded.get();
    out_->samples.push_back(std::move(loaded));
    samples_by_name_[name] = kept;
    return kept;
  }

  void category(const rapidjson::Value& v, const std::string& where) {
    AudioCategoryDesc desc;
    desc.name = text(v, "name", where, true);
    // The parent is stored as a name and not looked up here, so a category may be listed before
    // its parent.
    desc.parent = text(v, "parent", where, false, "master");
    desc.volume = number(v, "volume", where, 1);
    if (ok() && desc.name == "master") fail(where + ": \"master\" is the built-in top category");
    out_->categories.push_back(desc);
  }

  void parameter(const rapidjson::Value& v, const std::string& where) {
    AudioParameterDesc desc;
    desc.name = text(v, "name", where, true);
    desc.min = number(v, "min", where, 0);
    desc.max = number(v, "max", where, 1);
    desc.value = number(v, "value", where, desc.min);
    // The defaults take part in this test: a "min" of 2 with no "max" is compared with 1 and
    // refused.
    if (ok() && !(desc.min < desc.max)) fail(where + ": \"min\" must be below \"max\"");
    out_->events.back().parameters.push_back(desc);
  }

  // Attaches a curve to the last layer of the last event. That event's parameters must already be
  // read, because the curve's parameter name is turned into an index here.
  void curve(const rapidjson::Value& v, const std::string& where) {
    AudioCurve desc;
    desc.parameter = text(v, "parameter", where, true);
    std::string property = text(v, "property", where, true);
    if (!ok()) return;
    if (property != "pitch" && property != "volume") {
      fail(where + ": \"property\" must be \"pitch\" or \"volume\"");
      return;
    }
    desc.target = property == "pitch" ? AudioCurveTarget::pitch : AudioCurveTarget::volume;
    const AudioEventDesc& event = out_->events.back();
    for (size_t p = 0; p < event.parameters.size(); ++p) {
      // The search runs to the end, so of two parameters with the same name the later one is used.
      if (event.parameters[p].name == desc.parameter) desc.parameter_index = static_cast<int>(p);
    }
    if (desc.parameter_index < 0) {
      fail(where + ": the event has no parameter \"" + desc.parameter + "\"");
      return;
    }
    if (!v.HasMember("points") || !v["points"].IsArray() || v["points"].Empty()) {
      fail(where + ": \"points\" must be a list of [x, y] pairs");
      return;
    }
    for (const auto& point : v["points"].GetArray()) {
      if (!point.IsArray() || point.Size() != 2 || !point[0].IsNumber() || !point[1].IsNumber()) {
        fail(where + ": \"points\" must be a list of [x, y] pairs");
        return;
      }
      if (!within_float(point[0].GetDouble()) || !within_float(point[1].GetDouble())) {
        fail(where + ": \"points\" hold a number out of range");
        return;
      }
      float x = point[0].GetFloat();
      // audio_curve_value divides by the distance between neighbouring x values, so equal ones
      // must not get through. The comparison is made on floats: 16777216 and 16777217 differ in
      // the file but round to the same float and are refused.
      if (!desc.points.empty() && x <= desc.points.back().first) {
        fail(where + ": \"points\" must rise in x");
        return;
      }
      desc.points.emplace_back(x, point[1].GetFloat());
    }
    out_->events.back().layers.back().curves.push_back(desc);
  }

  void layer(const rapidjson::Value& v, const std::string& where) {
    AudioLayerDesc desc;
    desc.sample = sample(v, where);
    desc.volume = number(v, "volume", where, 1);
    desc.pitch = number(v, "pitch", where, 1);
    if (ok() && desc.pitch <= 0) fail(where + ": \"pitch\" must be above 0");
    // The layer has to be in the event before its curves are read, since curve() appends to the
    // last layer.
    out_->events.back().layers.push_back(desc);
    if (ok() && v.HasMember("curves")) read_list(v["curves"], where + ".curves", &ProjectReader::curve);
  }

  // Reads parameters before layers, whatever their order in the file, because the curves inside
  // the layers refer to the parameters.
  void event(const rapidjson::Value& v, const std::string& where) {
    AudioEventDesc desc;
    desc.path = text(v, "path", where, true);
    desc.guid = text(v, "guid", where, false);
    desc.category = text(v, "category", where, false, "master");
    desc.volume = number(v, "volume", where, 1);
    desc.loop = flag(v, "loop", where, false);
    desc.fadeout = number(v, "fadeout", where, 0);
    // Only the length is checked, and an event without a guid passes with an empty one.
    if (ok() && !desc.guid.empty() && desc.guid.size() != 38)
      fail(where + ": \"guid\" must be 38 characters");
    if (ok() && desc.fadeout < 0) fail(where + ": \"fadeout\" must not be negative");
    out_->events.push_back(desc);
    if (ok() && v.HasMember("parameters"))
      read_list(v["parameters"], where + ".parameters", &ProjectReader::parameter);
    // A missing "layers" must become a fault here, as the lookup two statements down would
    // otherwise assert inside RapidJSON.
    if (ok() && (!v.HasMember("layers") || !v["layers"].IsArray() || v["layers"].Empty()))
      fail(where + ": \"layers\" must list at least one layer");
    if (ok()) read_list(v["layers"], where + ".layers", &ProjectReader::layer);
  }

  void music_parameter(const rapidjson::Value& v, const std::string& where) {
    AudioMusicParameterDesc desc;
    desc.id = whole(v, "id", where);
    desc.min = number(v, "min", where, 0);
    desc.max = number(v, "max", where, 1);
    desc.value = number(v, "value", where, desc.min);
    if (ok() && desc.id <= 0) fail(where + ": \"id\" must be above 0");
    if (ok() && !(desc.min < desc.max)) fail(where + ": \"min\" must be below \"max\"");
    out_->music_parameters.push_back(desc);
  }

  // Tracks loop unless told otherwise, unlike events. A "when" block must give its parameter and
  // both bounds, because a missing bound has no sensible fallback.
  void track(const rapidjson::Value& v, const std::string& where) {
    AudioTrackDesc desc;
    desc.sample = sample(v, where);
    desc.loop = flag(v, "loop", where, true);
    desc.volume = number(v, "volume", where, 1);
    if (ok() && v.HasMember("when")) {
      const rapidjson::Value& when = v["when"];
      if (!when.IsObject()) {
        fail(where + ": \"when\" must be an object");
      } else {
        desc.when_parameter = whole(when, "parameter", where + ".when");
        desc.when_min = number(when, "min", where + ".when", 0, true);
        desc.when_max = number(when, "max", where + ".when", 0, true);
        // The id was already cut to a whole number, so 0.5 becomes 0 and is refused.
        if (ok() && desc.when_parameter <= 0) fail(where + ".when: \"parameter\" must be above 0");
      }
    }
    out_->cues.back().tracks.push_back(desc);
  }

  void cue(const rapidjson::Value& v, const std::string& where) {
    AudioCueDesc desc;
    desc.id = whole(v, "id", where);
    if (ok() && desc.id <= 0) fail(where + ": \"id\" must be above 0");
    // The comparison has to run before the cue is appended, or the cue would find itself and count
    // as a duplicate.
    for (const auto& other : out_->cues) {
      if (ok() && other.id == desc.id) fail(where + ": cue " + std::to_string(desc.id) + " is listed twice");
    }
    out_->cues.push_back(desc);
    if (ok() && (!v.HasMember("tracks") || !v["tracks"].IsArray() || v["tracks"].Empty()))
      fail(where + ": \"tracks\" must list at least one track");
    if (ok()) read_list(v["tracks"], where + ".tracks", &ProjectReader::track);
  }

  void music(const rapidjson::Value& v) {
    if (!v.IsObject()) {
      fail("music: not an object");
      return;
    }
    if (v.HasMember("parameters"))
      read_list(v["parameters"], "music.parameters", &ProjectReader::music_parameter);
    if (ok() && v.HasMember("cues")) read_list(v["cues"], "music.cues", &ProjectReader::cue);
  }

  std::string folder_;
  AudioProject* out_;
  // Borrowed pointers into the project's samples, used only while reading.
  std::map<std::string, const AudioSample*> samples_by_name_;
  AudioResult result_ = AUDIO_OK;
  std::string error_;
};

}  // namespace

// On failure the error text starts with the path, followed by the place and the reason. The output
// is filled in directly and is not cleared first.
AudioResult audio_project_load(const std::string& path, AudioProject* out, std::string* error) {
  std::string content;
  if (!path_read_file(path, &content)) {
    *error = path + ": cannot open";
    return AUDIO_ERR_FILE_NOT_FOUND;
  }
  // The depth is limited before parsing because RapidJSON's default parser recurses for each
  // nested level, and deep nesting could exhaust the stack.
  if (!json_depth_within_limit(content)) {
    *error = path + ": " + kJsonTooDeepReason;
    return AUDIO_ERR_BAD_PROJECT;
  }
  rapidjson::Document document;
  document.Parse(content.c_str(), content.size());
  if (document.HasParseError()) {
    *error = path + ": offset " + std::to_string(document.GetErrorOffset()) + ": " +
             rapidjson::GetParseError_En(document.GetParseError());
    return AUDIO_ERR_BAD_PROJECT;
  }
  // Keeps the slash, so "sounds/game.json" gives the folder "sounds/" and sample names can simply
  // be appended. A path without a slash gives an empty folder.
  size_t slash = path.rfind('/');
  ProjectReader reader(slash == std::string::npos ? "" : path.substr(0, slash + 1), out);
  AudioResult result = reader.read(document);
  if (result != AUDIO_OK) *error = path + ": " + reader.error();
  return result;
}

// Interpolates linearly between the two points around x and holds the end values outside them.
// With the points (0, 1) and (10, 3), x = 2.5 gives t = 0.25 and the value 1.5. The curve must
// have at least one point, which the loader ensures.
float audio_curve_value(const AudioCurve& curve, float x) {
  const auto& p = curve.points;
  if (x <= p.front().first) return p.front().second;
  if (x >= p.back().first) return p.back().second;
  // The search needs no bounds test: x is below the last point here, so the loop stops there at
  // the latest. It is also above the first point, so i - 1 is a valid left neighbour.
  size_t i = 1;
  while (p[i].first < x) ++i;
  float t = (x - p[i - 1].first) / (p[i].first - p[i - 1].first);
  return p[i - 1].second + t * (p[i].second - p[i - 1].second);
}
