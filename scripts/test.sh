#!/usr/bin/env bash
# Builds and runs every test: the release build, the sanitizer build, and
# the fuzz targets for a bounded number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

echo "== release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQIV_SANITIZE=ON -DQIV_BENCH=OFF >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== the traces of both builds"
# Each build's headless runs wrote their per-step logic hashes beside it
# (one a line); both builds must have written the same ones, step for step.
# The first step at which two traces differ and the part that does (a line
# holds each part's hash), or the step at which the shorter ends.
first_difference() {
  awk 'BEGIN { split("things layers events script tiles circles globals weapons tables", part, " ") }
       NR == FNR { a[FNR] = $0; n = FNR; next }
       !(FNR in a) { print FNR - 1 ", where the other ended"; found = 1; exit }
       a[FNR] != $0 {
         split(a[FNR], f, " ")
         for (i = 1; i <= NF && (f[i] "") == ($i ""); i++) ;
         print FNR - 1 ", part " (i in part ? part[i] : "?"); found = 1; exit
       }
       { m = FNR }
       END { if (!found && m < n) print m ", where the other ended" }' "$1" "$2"
}
traces=$( { (cd build && ls -- *.trace); (cd build-asan && ls -- *.trace); } 2>/dev/null | sort -u || true)
if [ -z "$traces" ]; then
  echo "no build wrote a trace" >&2
  exit 1
fi
for trace in $traces; do
  for dir in build build-asan; do
    if [ ! -s "$dir/$trace" ]; then
      echo "$dir wrote no $trace" >&2
      exit 1
    fi
  done
  step=$(first_difference "build/$trace" "build-asan/$trace")
  if [ -n "$step" ]; then
    echo "the release and sanitizer builds' $trace differ first at step $step" >&2
    exit 1
  fi
done

echo "== fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQIV_FUZZ=ON -DQIV_BENCH=OFF >/dev/null
# Inputs per target; those whose every input decodes pictures run fewer.
fuzz_runs() {
  case "$1" in
    fuzz_tile_lists | fuzz_level_script) echo 5000 ;;
    *) echo 20000 ;;
  esac
}
fuzzers=$(cd tests/fuzz && ls *.cpp 2>/dev/null | sed 's/\.cpp$//')
for fuzzer in $fuzzers; do
  cmake --build build-fuzz --target "$fuzzer"
  corpus="build-fuzz/corpus-$fuzzer"
  rm -rf "$corpus" && mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/$fuzzer"
  [ -d "$seeds" ] && cp "$seeds"/* "$corpus"/ 2>/dev/null || true
  rm -f "$corpus/README"
  # Bounded: a fixed number of inputs from the committed seeds. An input that
  # needs more than 512 MB or 10 seconds fails the run; the sanitizer's
  # quarantine is kept small so the limit measures the input, not it.
  (cd build-fuzz && ASAN_OPTIONS=quarantine_size_mb=64 "./tests/$fuzzer" -runs="$(fuzz_runs "$fuzzer")" -max_len=4096 -seed=1 \
    -rss_limit_mb=512 -timeout=10 "corpus-$fuzzer")
done
echo "== all tests passed"
