#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a set time, a few side by side, and prints one line per
# target: executions, coverage, new inputs, crashes (and where they were written).
#   run_fuzz.sh <build folder> [seconds per target] [targets side by side]
# FUZZ_TARGETS (names separated by spaces) runs only those targets. Inputs may grow to FUZZ_MAX_LEN
# bytes (1 MiB): deep nesting, which only long inputs reach, is one of the faults looked for.
set -euo pipefail

build=$(realpath "$1")
seconds=${2:-60}
jobs=${3:-4}
max_len=${FUZZ_MAX_LEN:-1048576}
here=$(cd "$(dirname "$0")" && pwd)
fuzz="$build/tests/fuzz"
seeds="$build/fuzz_seeds"
work="$build/fuzz_work"

# Seeds: the seed writer, the sound projects and samples the sound generator writes, and the road
# and track documents of the test fixtures.
rm -rf "$seeds"
"$fuzz/fuzz_seeds" "$seeds"
"$build/tools/soundgen/soundgen" "$seeds/soundgen" > /dev/null
mkdir -p "$seeds/sound_project" "$seeds/wav"
cp "$seeds"/soundgen/*.fev "$seeds/sound_project/"
find "$seeds/soundgen" -name '*.wav' -size -64k | head -n 8 | xargs -r cp -t "$seeds/wav/"
for f in "$here"/../fixtures/road/*.json; do
  [ -f "$f" ] && cp "$f" "$seeds/road_document/"
done
for f in "$here"/../fixtures/track/*.json; do
  [ -f "$f" ] && cp "$f" "$seeds/track_document/"
done

run_one() {
  local name=$1
  local corpus="$work/$name/corpus" crashes="$work/$name/crashes/" log="$work/$name/log"
  rm -rf "$crashes"
  mkdir -p "$corpus" "$crashes"
  local dict=()
  [ -f "$here/dict/$name.dict" ] && dict=(-dict="$here/dict/$name.dict")
  local inputs=("$corpus" "$here/corpus/$name")
  [ -d "$seeds/$name" ] && inputs+=("$seeds/$name")
  # New inputs go into the first folder only; the regression corpus and the seeds are read.
  "$fuzz/fuzz_$name" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$crashes" "${inputs[@]}" > "$log" 2>&1 || true
  local execs cov added found
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo 0)
  added=$(grep -o 'stat::new_units_added: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  found=$(find "$crashes" -type f | wc -l)
  printf '%-18s %10s executions  coverage %6s  new inputs %5s  crashes %s (%s, log %s)\n' \
    "$name" "${execs:-0}" "${cov:-0}" "${added:-0}" "$found" "$crashes" "$log"
}
export -f run_one
export fuzz seeds work here seconds max_len

names=${FUZZ_TARGETS:-$(cd "$fuzz" && ls fuzz_* | grep -v '^fuzz_seeds$' | sed 's/^fuzz_//')}
echo "fuzzing $(echo $names | wc -w) targets for ${seconds} s each, ${jobs} side by side"
printf '%s\n' $names | xargs -P "$jobs" -I{} bash -c 'run_one {}'
failed=$(find "$work" -path '*/crashes/*' -type f | wc -l)
[ "$failed" -eq 0 ] || { echo "crashes written under $work/*/crashes"; exit 1; }
