#!/usr/bin/env bash
# Re-records the committed demos: builds the game, its traced twin and the
# recording driver, then plays each key script tests/fixtures/demos/NAME.keys
# (all of them, or the NAMEs given) under a virtual display, writing
# tests/fixtures/demos/NAME.dmo and its trace tests/fixtures/traces/NAME.trace.
#   scripts/record-demos.sh [NAME...]    (QIV_BUILD names the build folder, "build" by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QIV_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target qivdrosk qivdrosk_trace record_demos sample_data
scripts=()
if [ "$#" -eq 0 ]; then
  scripts=(tests/fixtures/demos/*.keys)
else
  for name in "$@"; do
    scripts+=("tests/fixtures/demos/$name.keys")
  done
fi
xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/record_demos" tests/fixtures/demos tests/fixtures/traces \
  "${scripts[@]}"
