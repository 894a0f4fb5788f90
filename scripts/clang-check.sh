#!/usr/bin/env bash
# The clang check: clang's front end over every unit that TARGET of the configured BUILD folder
# compiles (a fuzz target: the game's libraries and the target's own files), with the build's own
# flags plus -fsyntax-only. It parses each unit and instantiates its templates, so it refuses what
# clang refuses, without generating code (about half a build's time); nothing is archived or linked.
#   scripts/clang-check.sh BUILD TARGET JOBS
set -euo pipefail
build=$1
target=$2
jobs=$3

# ninja lists the target's commands in build order; the compiles are those with -c. The compiler
# launcher (ccache) goes, and the object and dependency files give way to -fsyntax-only.
commands=$(ninja -C "$build" -t commands "$target" | grep -e ' -c ' |
  sed -e 's|^[^ ]*ccache ||' -e 's| -MD -MT [^ ]* -MF [^ ]*||' -e 's| -o [^ ]* -c | -fsyntax-only |')
count=$(printf '%s\n' "$commands" | wc -l)
echo "clang-check: $count units of $target"
printf '%s\n' "$commands" | (cd "$build" && xargs -d '\n' -n 1 -P "$jobs" sh -c 'eval "$1"' sh)
echo "clang-check: $count units passed"
