#!/usr/bin/env bash
# The compiler's front end over every unit that TARGET of the configured BUILD folder compiles, with
# the build's own flags plus -fsyntax-only. It parses each unit and instantiates its templates, so it
# reports what that compiler reports there, without generating code; nothing is archived or linked.
#   scripts/front-end-check.sh BUILD TARGET JOBS
set -euo pipefail
build=$1
target=$2
jobs=$3

# ninja lists the target's commands in build order; the compiles are the compiler's commands with -c
# (the tools' runs and the custom steps are left out). The compiler launcher (ccache) goes, and the
# object and dependency files give way to -fsyntax-only.
compiler='^([^ ]*ccache )?[^ ]*(g\+\+|gcc|clang\+\+|clang|c\+\+|cc) '
commands=$(ninja -C "$build" -t commands "$target" | grep -E "$compiler" | grep -e ' -c ' |
  sed -e 's|^[^ ]*ccache ||' -e 's| -MD -MT [^ ]* -MF [^ ]*||' -e 's| -o [^ ]* -c | -fsyntax-only |')
count=$(printf '%s\n' "$commands" | wc -l)
echo "front-end check: $count units of $target in $build"
printf '%s\n' "$commands" | (cd "$build" && xargs -d '\n' -n 1 -P "$jobs" sh -c 'eval "$1"' sh)
echo "front-end check: $count units passed"
