#!/bin/bash
# Compiles every shipped example and every BASIC test program with the compiler in BIN and keeps
# each NAME.SRC (its time stamp blanked) and NAME.ERR under OUT, so that two builds can be compared:
#   tools/compiler-outputs.sh build/bin /tmp/before   (old build)
#   tools/compiler-outputs.sh build/bin /tmp/after    (new build)
#   diff -r /tmp/before /tmp/after
set -euo pipefail
bin=$(realpath "${1:?usage: compiler-outputs.sh BIN_DIR OUT_DIR}")
out=${2:?usage: compiler-outputs.sh BIN_DIR OUT_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
out=$(realpath "$out")
count=0
while IFS= read -r -d '' bas; do
  rel=${bas#"$root"/}
  base=$(basename "${bas%.*}" | tr '[:lower:]' '[:upper:]')
  work=$(mktemp -d)
  # the program's folder comes along for its include files
  cp -r "$(dirname "$bas")"/. "$work"/
  cp "$bas" "$work/$base.BAS"
  find "$work" -maxdepth 1 \( -iname "$base.SRC" -o -iname "$base.ERR" \) -delete
  (cd "$work" && timeout 60 "$bin/Ky_DOD16" "$base" /E >/dev/null 2>&1) || true
  dest="$out/${rel%.*}"
  mkdir -p "$(dirname "$dest")"
  for ext in SRC ERR; do
    found=$(find "$work" -maxdepth 1 -iname "$base.$ext" | head -1)
    [ -n "$found" ] && cp "$found" "$dest.$ext"
  done
  # the compilation time is the one line that differs from run to run
  [ -f "$dest.SRC" ] && sed -i 's/^;compiled:.*/;compiled:      (time)/' "$dest.SRC"
  rm -rf "$work"
  count=$((count + 1))
done < <(find "$root/examples" "$root/tests" -iname '*.bas' -not -path '*/build*' -print0 | sort -z)
echo "$count programs compiled into $out"
