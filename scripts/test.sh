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

echo "== the level A trace of both builds"
# Each build's level A test wrote its per-step logic hashes beside it.
if ! cmp -s build/levelA.trace build-asan/levelA.trace; then
  step=$(diff <(cat -n build/levelA.trace) <(cat -n build-asan/levelA.trace) | awk '/^[<>]/ {print $2 - 1; exit}')
  echo "the release and sanitizer builds' level A traces differ first at step ${step:-?}" >&2
  exit 1
fi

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
