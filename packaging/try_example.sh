#!/usr/bin/env bash
# Builds a shipped example with the programs installed under USR (".../usr") as an ordinary user,
# for whom the installed tree is read-only like any package's: in the examples folder itself
# Ky_BAS must refuse plainly; a copy in a folder of the user's builds, and the installed tree
# stays untouched. Without a way to become another user, the tree's write bits are taken away.
#   try_example.sh USR [EXAMPLE]
set -euo pipefail
usr=$(realpath "$1")
example=${2:-blink}
lib=$usr/lib/ky
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

as_user=()
if [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null && id nobody > /dev/null 2>&1; then
  as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  # the user must reach the tree through the scratch folders above it
  d=$usr
  while [ "$d" != / ]; do
    find "$d" -maxdepth 0 ! -perm -o+x -exec chmod o+x {} +
    d=$(dirname "$d")
  done
else
  chmod -R a-w "$usr"
fi
run() { "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8 "$@"; }
work=$(mktemp -d)
chmod 777 "$work"
touch "$work/.before"

if out=$(run "$usr/bin/Ky_BAS" --console "$lib/examples/$example.bas" 2>&1); then
  fail "Ky_BAS built in the read-only examples folder: $out"
fi
grep -q "cannot write" <<< "$out" || fail "Ky_BAS did not say that the examples folder cannot be written: $out"
cp "$lib/examples/$example.bas" "$work/"
chmod 666 "$work/$example.bas"
out=$(cd "$work" && run "$usr/bin/Ky_BAS" --console "$example.bas" 2>&1) || fail "Ky_BAS failed on a copy of $example.bas: $out"
grep -qE "^$work/$example.HEX: [0-9]+ of [0-9]+ words \([0-9]+ %\), RAM [0-9]+ of [0-9]+ bytes$" <<< "$out" || fail "Ky_BAS did not name the HEX file: $out"
[ -s "$work/$example.HEX" ] || fail "no $example.HEX beside the copy"
left=$(find "$usr" -newer "$work/.before" ! -type d)
[ -z "$left" ] || fail "the build wrote into the installed tree: $left"

[ ${#as_user[@]} -gt 0 ] || chmod -R u+w "$usr"
rm -rf "$work"
if [ "$failures" -gt 0 ]; then exit 1; fi
who=$(id -un)
[ ${#as_user[@]} -eq 0 ] || who=nobody
echo "$example.bas built by the installed programs as $who: ${out##*$'\n'}"
