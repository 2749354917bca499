#!/usr/bin/env bash
# Configures and builds into build/ ; the program folder is build/bin/.
#   KY_BUILD_TARGET=ky_programs   builds the programs only, without the test programs
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > build-configure.log
cmake --build build -j "$(nproc)" --target "${KY_BUILD_TARGET:-all}"
