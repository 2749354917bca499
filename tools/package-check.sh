#!/usr/bin/env bash
# Builds the Debian package from build/ (after tools/build.sh), unpacks it into a clean root,
# checks that every library its programs load comes from a package it depends on, and builds a
# shipped example with the unpacked /usr/bin programs.
set -euo pipefail
cd "$(dirname "$0")/.."
(cd build && cpack -G DEB > cpack.log 2>&1) || { cat build/cpack.log; exit 1; }
deb=$(ls -t build/ky_*.deb | head -n 1)
depends=$(dpkg-deb -f "$deb" Depends)
echo "package-check: $deb ($(du -h "$deb" | cut -f1)), Depends: $depends"
root=$(mktemp -d)
trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
[ -x "$root/usr/bin/Ky_BAS" ] || { echo "package-check: no /usr/bin/Ky_BAS in the package"; exit 1; }

declared=$(tr ',|' '\n\n' <<< "$depends" | sed -E 's/\(.*\)//; s/:.*//; s/ //g')
missing=0
for exe in "$root"/usr/lib/ky/*; do
  [ -f "$exe" ] && [ "$(head -c 4 "$exe" | tail -c 3)" = ELF ] || continue
  for lib in $(objdump -p "$exe" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ && !p { p = $NF } END { print p }')
    owner=$(dpkg -S "$(realpath "${path:-/nonexistent}")" 2> /dev/null | cut -d: -f1 | head -n 1 || true)
    [ -z "$owner" ] && owner=$(dpkg -S "$path" 2> /dev/null | cut -d: -f1 | head -n 1 || true)
    if [ -z "$owner" ] || ! grep -qxF "$owner" <<< "$declared"; then
      echo "package-check: $(basename "$exe") loads $lib (${owner:-no package}), not among the dependencies"
      missing=1
    fi
  done
done
grep -qx gpsim <<< "$declared" || { echo "package-check: gpsim is not a dependency"; missing=1; }
[ $missing = 0 ] || exit 1
bash packaging/try_example.sh "$root/usr"
