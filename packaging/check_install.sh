#!/usr/bin/env bash
# Installs the build into a scratch root and checks it: every program with a link in bin/, its
# man page and completion, the data files, examples, desktop entries and file types; nothing
# else in the program folder (no test programs, nothing a build or test run left behind); and
# a shipped example built by the installed programs (try_example.sh).
#   check_install.sh BUILD_DIR "PROGRAM;PROGRAM;..."
set -euo pipefail
build=$(realpath "$1")
IFS=';' read -r -a programs <<< "$2"
src=$(cd "$(dirname "$0")/.." && pwd)
root=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup() { chmod -R u+w "$root" 2> /dev/null; rm -rf "$root"; }
trap cleanup EXIT

DESTDIR=$root cmake --install "$build" --prefix /usr > "$root.log" 2>&1 || { cat "$root.log"; exit 1; }
rm -f "$root.log"
usr=$root/usr
lib=$usr/lib/ky

expected=("${programs[@]}" Ky_DOD16.html ky-gpsim-hll.so)
for f in "$src"/data/*; do expected+=("$(basename "$f")"); done
for p in "${programs[@]}"; do
  [ -x "$lib/$p" ] || fail "$p is not installed in lib/ky"
  [ "$(readlink -f "$usr/bin/$p")" = "$(readlink -f "$lib/$p")" ] || fail "bin/$p does not lead to lib/ky/$p"
  page=$usr/share/man/man1/$p.1
  if [ ! -s "$page" ]; then
    fail "no man page $p.1"
  elif grep -q -- '--version' < <(QT_QPA_PLATFORM=offscreen timeout 10 "$lib/$p" --help < /dev/null 2> /dev/null); then
    # a program that answers --help has its options in the page, --version among them
    grep -q '\\-\\-version' "$page" || fail "the man page of $p lacks the options of its --help"
  fi
  [ -s "$usr/share/bash-completion/completions/$p" ] || fail "no bash completion for $p"
done
while IFS= read -r -d '' f; do
  name=${f#"$lib"/}
  printf '%s\n' "${expected[@]}" | grep -qxF -- "$name" || fail "lib/ky/$name is not part of the suite"
done < <(find "$lib" -path "$lib/examples" -prune -o -type f -print0)
for f in "${expected[@]}"; do [ -e "$lib/$f" ] || fail "lib/ky/$f is missing"; done
for f in "$src"/examples/*.bas; do
  cmp -s "$f" "$lib/examples/$(basename "$f")" || fail "example $(basename "$f") is missing"
done

mime=$usr/share/mime/packages/ky.xml
if [ ! -s "$mime" ]; then
  fail "no shared-mime-info file"
else
  command -v xmllint > /dev/null && { xmllint --noout "$mime" || fail "ky.xml is not well-formed"; }
  grep -q 'type="text/x-ky-basic"' "$mime" || fail "ky.xml lacks text/x-ky-basic"
fi
grep -qx 'MimeType=.*text/x-ky-basic;.*' "$usr/share/applications/Ky_Tav.desktop" ||
  fail "Ky_Tav.desktop does not open text/x-ky-basic"

bash "$src/packaging/try_example.sh" "$usr" || fail "the installed programs did not build the example as they should"

# Du_RAZ16 started through its bin/ link has gpsim load the library from lib/ky: a stand-in gpsim
# keeps the startup script, and the real gpsim takes it without a complaint.
if command -v gpsim > /dev/null; then
  try=$(mktemp -d)
  cp "$src/examples/blink.bas" "$try/"
  mkdir "$try/fake"
  printf '#!/bin/sh\nwhile [ "$1" != -c ]; do shift; done\ncp "$2" "%s/script.stc"\n' "$try" > "$try/fake/gpsim"
  chmod +x "$try/fake/gpsim"
  (cd "$try" && "$usr/bin/Ky_BAS" --console blink.bas > /dev/null 2>&1 &&
    PATH="$try/fake:$PATH" HOME=$try timeout 60 "$usr/bin/Du_RAZ16" --gpsim blink > /dev/null 2>&1) ||
    fail "Du_RAZ16 did not start gpsim"
  grep -qxF "module library \"$lib/ky-gpsim-hll.so\"" "$try/script.stc" 2> /dev/null ||
    fail "Du_RAZ16's script for gpsim does not load lib/ky/ky-gpsim-hll.so"
  echo quit >> "$try/script.stc"
  out=$(cd "$try" && timeout 60 gpsim -i -c script.stc blink.cod < /dev/null 2>&1) || fail "gpsim failed: $out"
  ! grep -qi "failed" <<< "$out" || fail "gpsim did not load the installed library: $out"
  rm -rf "$try"
fi

if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "installed tree checked: ${#programs[@]} programs"
