#!/usr/bin/env bash
# Assembles the same 100,000-line source with Za_ZUZ16 and with gpasm, five times each, and
# prints the best wall time of each and their ratio. Usage: run_bench.sh [program folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:-$here/../../build/bin}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/make_source.py" "$work/BENCH.SRC"
cp "$work/BENCH.SRC" "$work/bench.asm"
echo "source: $(wc -l < "$work/BENCH.SRC") lines"

best() {  # best of five runs of the command, in seconds
  local b=999
  for _ in 1 2 3 4 5; do
    local s e t
    s=$(date +%s.%N); "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if (( $(echo "$t < $b" | bc -l) )); then b=$t; fi
  done
  echo "$b"
}

cd "$work"
za=$(best "$bin/Za_ZUZ16" BENCH)
gp=$(best gpasm -q -o "$work/gp.hex" "$work/bench.asm")
# Both must have produced the same program words.
python3 - "$work/BENCH.HEX" "$work/gp.hex" <<'PY'
import sys
def words(p):
    w, up = {}, 0
    for l in open(p):
        l = l.strip()
        n, a, t = int(l[1:3], 16), int(l[3:7], 16), int(l[7:9], 16)
        if t == 4: up = int(l[9:13], 16) << 16
        if t: continue
        for i in range(0, n, 2):
            addr = (up + a + i) // 2
            if addr < 0x2000: w[addr] = int(l[11+2*i:13+2*i], 16) * 256 + int(l[9+2*i:11+2*i], 16)
    return w
a, b = words(sys.argv[1]), words(sys.argv[2])
print("program words:", len(a), "identical" if a == b else "DIFFERENT")
sys.exit(0 if a == b else 1)
PY
printf 'Za_ZUZ16 %.3f s   gpasm %.3f s   gpasm/Za_ZUZ16 = %.2f\n' "$za" "$gp" "$(echo "$gp / $za" | bc -l)"
