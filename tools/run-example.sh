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
rc=0
./Ky_BAS --console "$work/$name" || rc=$?
echo "--- output in $work:"; ls -l "$work"
if [ $rc -eq 0 ]; then echo "built: $work/${name%%.*}.HEX"; else echo "the build stopped at the error above"; fi
exit $rc
