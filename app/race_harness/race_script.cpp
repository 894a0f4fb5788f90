/*
 * Turns the JSON text of a script into a checked RaceScript and finds the phase for a given step.
 * The helpers throw a ScriptError at the first bad value, and race_script_parse turns it into the
 * caller's error text. Keys may be absent, which leaves the defaults, so {} is a valid script;
 * unknown keys are ignored. Parsing makes the phases strictly ascending, and the binary search in
 * race_script_phase_at relies on that order.
 */
#include "app/race_harness/race_script.h"

#include <algorithm>

#include "platform/base/json.h"

namespace {

constexpr uint32_t kMaxFrames = 1000000;
constexpr size_t kMaxPhases = 100000;
constexpr size_t kMaxCarKeyLength = 64;

struct ScriptError {
  std::string reason;
};

bool flag(const Json& object, const char* key) {
  if (!object.contains(key)) return false;
  const Json& value = object[key];
  if (value.is_boolean()) return value.get<bool>();
  // 1.0 is refused here, as it is a number but not an integer.
  if (value.is_number_integer() && (value == 0 || value == 1)) return value == 1;
  throw ScriptError{std::string("\"") + key + "\" must be 0, 1, true or false"};
}

// `absent` is returned as it is, without the range check.
float reading(const Json& object, const char* key, float low, float high, float absent = 0.0f) {
  if (!object.contains(key)) return absent;
  const Json& value = object[key];
  // The kind is tested first: get on another kind would throw the JSON library's own exception,
  // which race_script_parse does not catch.
  if (!value.is_number() || value.get<double>() < low || value.get<double>() > high) {
    throw ScriptError{std::string("\"") + key + "\" must be a number in its range"};
  }
  return value.get<float>();
}

// 1 when absent.
int32_t one_two_or_three(const Json& object, const char* key) {
  if (!object.contains(key)) return 1;
  const Json& value = object[key];
  // Compared as 64 bits before narrowing; 4294967297 would otherwise wrap to 1 and pass.
  if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 3)
    throw ScriptError{std::string("\"") + key + "\" must be 1, 2 or 3"};
  return value.get<int32_t>();
}

RaceControllerInput parse_controller(const Json& object) {
  if (!object.is_object()) throw ScriptError{"\"controller\" must be an object"};
  RaceControllerInput input;
  input.analog = flag(object, "analog");
  input.gas = reading(object, "gas", 0, 1);
  input.brake = reading(object, "brake", 0, 1);
  input.steering = reading(object, "steering", -1, 1);
  input.dpad_left = flag(object, "left");
  input.dpad_right = flag(object, "right");
  input.button_a = flag(object, "a");
  input.button_x = flag(object, "x");
  return input;
}

RacePhase parse_phase(const Json& object) {
  if (!object.is_object()) throw ScriptError{"every phase must be an object"};
  RacePhase phase;
  // The default has to be unsigned (0u), or a phase without "from" would fail the next test. That
  // test also refuses -1 and 1.0.
  const Json from = object.value("from", Json(0u));
  if (!from.is_number_unsigned() || from.get<uint64_t>() > UINT32_MAX) {
    throw ScriptError{"\"from\" must be a step number"};
  }
  phase.from = from.get<uint32_t>();
  phase.gas = flag(object, "gas");
  phase.brake = flag(object, "brake");
  phase.left = flag(object, "left");
  phase.right = flag(object, "right");
  // Without the key the optional stays empty, which differs from a controller at rest.
  if (object.contains("controller")) phase.controller = parse_controller(object["controller"]);
  return phase;
}

RaceScript parse(const Json& json) {
  if (!json.is_object()) throw ScriptError{"the script must be a JSON object"};
  RaceScript script;
  if (json.contains("frame")) {
    const Json& frame = json["frame"];
    // 0 is refused and 1 accepted.
    if (!frame.is_number() || !(frame.get<double>() > 0) || frame.get<double>() > 1) {
      throw ScriptError{"\"frame\" must be seconds in (0, 1]"};
    }
    script.frame = frame.get<double>();
  }
  if (json.contains("max_frames")) {
    const Json& frames = json["max_frames"];
    // The 64-bit value is checked before it is narrowed to 32 bits below.
    if (!frames.is_number_unsigned() || frames.get<uint64_t>() < 1 || frames.get<uint64_t>() > kMaxFrames) {
      throw ScriptError{"\"max_frames\" must be 1 to 1000000"};
    }
    script.max_frames = frames.get<uint32_t>();
  }
  if (json.contains("car")) {
    const Json& car = json["car"];
    // Just the kind and the length are checked here, not whether such a car exists.
    if (!car.is_string() || car.get<std::string>().empty() ||
        car.get<std::string>().size() > kMaxCarKeyLength) {
      throw ScriptError{"\"car\" must be a car key"};
    }
    script.car = car.get<std::string>();
  }
  if (json.contains("race_type")) {
    const Json& type = json["race_type"];
    if (!type.is_number_integer() || type.get<int64_t>() < 0 || type.get<int64_t>() > 100) {
      throw ScriptError{"\"race_type\" must be a race type"};
    }
    script.race_type = type.get<int32_t>();
  }
  if (json.contains("steer")) {
    const Json& steer = json["steer"];
    // A value that is not a string equals neither word, so it is refused as well.
    if (steer != "road" && steer != "script") throw ScriptError{"\"steer\" must be \"road\" or \"script\""};
    script.steer_along_road = steer == "road";
  }
  if (json.contains("driver")) {
    // Read after "steer" on purpose of order: with both "steer": "road" and the reference driver,
    // steer_along_road ends up false.
    if (json["driver"] != "reference") throw ScriptError{"\"driver\" must be \"reference\""};
    script.reference_driver = true;
    script.steer_along_road = false;
  }
  ReferenceDriverStyle& style = script.driver_style;
  // The style's own value goes in as `absent`, so a missing key leaves it unchanged.
  style.bend_yaw_share = reading(json, "bend_yaw_share", 0.1f, 1.0f, style.bend_yaw_share);
  style.gas_slip = reading(json, "gas_slip", 0.01f, 1.5f, style.gas_slip);
  script.daytime = one_two_or_three(json, "daytime");
  script.weather = one_two_or_three(json, "weather");
  script.repeat = flag(json, "repeat");
  if (json.contains("phases")) {
    const Json& phases = json["phases"];
    if (!phases.is_array() || phases.size() > kMaxPhases) throw ScriptError{"\"phases\" must be a list"};
    for (const Json& phase : phases) {
      script.phases.push_back(parse_phase(phase));
      // Each phase is compared with the one before it: 0, 400 passes, while 0, 400, 400 is
      // refused. The first may start later than 0.
      if (script.phases.size() > 1 &&
          script.phases.back().from <= script.phases[script.phases.size() - 2].from) {
        throw ScriptError{"phases must start at ascending steps"};
      }
    }
  }
  return script;
}

}  // namespace

std::optional<RaceScript> race_script_parse(const std::string& text, std::string& error) {
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    error = "the script is not JSON";
    return std::nullopt;
  }
  try {
    // Returned whole or not at all: a refusal halfway drops what was read so far.
    return parse(json);
  } catch (const ScriptError& failure) {
    error = failure.reason;
    return std::nullopt;
  }
}

// The pointer is into script.phases, so it holds as long as the script lives and its phases are
// not changed.
const RacePhase* race_script_phase_at(const RaceScript& script, uint32_t step) {
  // Finds the first phase that starts after the step; the one before it is in force. With phases
  // from 0 and 400, step 399 gives the first and step 400 the second. An empty list gives null.
  auto after = std::upper_bound(script.phases.begin(), script.phases.end(), step,
                                [](uint32_t s, const RacePhase& phase) { return s < phase.from; });
  return after == script.phases.begin() ? nullptr : &*(after - 1);
}
