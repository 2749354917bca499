#!/usr/bin/env bash
# Times Ky_DOD16 on a generated program (both passes, all output files) and prints lines/second.
# Usage: bench/compiler/run.sh [lines] [repeats]   (after building into build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${KY_BIN:-$here/../../build/bin}
lines=${1:-10000}
repeats=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_program.py" "$lines" "$work/BIG.bas"
cd "$work"
best=""
for _ in $(seq "$repeats"); do
  start=$(date +%s.%N)
  "$bin/Ky_DOD16" BIG /R > /dev/null || true
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done
result=$(tr -d '\r\n' < '$$$RES.TC$')
[ "$result" = "0" ] || { echo "compilation failed (result $result):"; cat BIG.ERR; exit 1; }
printf 'lines: %d  best of %d: %.4f s  lines/second: %.0f\n' "$lines" "$repeats" "$best" \
  "$(echo "$lines / $best" | bc -l)"
