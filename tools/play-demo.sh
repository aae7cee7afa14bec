#!/usr/bin/env bash
# Installs what is missing, builds the game, writes the demo disc and starts the game on it.
# Extra arguments go to the game (for example --scale 2 or --fullscreen).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target z8avire mkdemo
build/tools/mkdemo build/demo >/dev/null
exec build/src/main/z8avire --data build/demo "$@"
