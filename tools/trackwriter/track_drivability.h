#pragma once

#include <string>
#include <vector>

#include "common/utils/json_fwd.h"

// The layout rules that let a car drive a track at speed, for the track sources and the stage
// generator: a car that leaves a bend wide must not meet a gate's post, and a car on the road must not
// meet a bridge's parapet head on.
//
// - Gates: over the run-up before each checkpoint and the finish (in the race's direction) and at the
//   gate itself the main road bends no tighter than kGateBendRadius.
// - Bridges: over the run-up before a bridge and along it the road bends no tighter than
//   kBridgeBendRadius, and the bridge is at least kBridgeWidening wider than the road leading onto it,
//   so that its parapets start clear of the road beside the driving line.
inline constexpr float kGateRunUp = 60.0f;  // metres
inline constexpr float kGateBendRadius = 60.0f;
inline constexpr float kBridgeRunUp = 20.0f;
inline constexpr float kBridgeBendRadius = 80.0f;
inline constexpr int kBridgeWidening = 4;

// What breaks the rules on the main road of a track document, one line each ("checkpoint 2 at
// 512.0 m: a bend of radius 34.1 m 20.0 m before it"); empty when nothing does. A document whose main
// road does not load gives that as its one fault.
std::vector<std::string> track_drivability_faults(const Json& document);
