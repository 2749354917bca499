#!/usr/bin/env bash
# Installs what is needed, builds, and builds the example program with the suite's own tools.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
example=${1:-examples/blink.bas}
work=$(mktemp -d)
cp "$example" "$work/"
name=$(basename "$example")
cd build/bin
./Ky_DOD16 "$work/${name%%.*}" /E
echo "--- $work/${name%%.*}.ERR:"; cat "$work/${name%%.*}.ERR" 2>/dev/null || true
echo "--- output in $work:"; ls -l "$work"
