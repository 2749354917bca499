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

expected=("${programs[@]}" Ky_DOD16.html)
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

if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "installed tree checked: ${#programs[@]} programs"
