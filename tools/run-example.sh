#!/usr/bin/env bash
# Installs what is needed, builds the programs (not the test programs, which tools/test.sh
# builds), and builds the example program with the suite's own tools.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
KY_BUILD_TARGET=ky_programs bash tools/build.sh
example=${1:-examples/blink.bas}
work=$(mktemp -d)
cp "$example" "$work/"
name=$(basename "$example")
cd build/bin
rc=0
# On success the last line Ky_BAS prints names the HEX file and its size in words.
./Ky_BAS --console "$work/$name" || rc=$?
if [ $rc -ne 0 ]; then echo "the build stopped at the error above (files in $work)"; fi
exit $rc
