#!/usr/bin/env bash
# Builds the game, its data tools and the sample archive, then starts the
# game on the sample data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target game
# The game reads qivdrosk.dat and writes its files in the current directory.
mkdir -p run
cp build/qivdrosk.dat run/
cd run
exec ../build/qivdrosk "$@"
