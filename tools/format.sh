#!/usr/bin/env bash
# Formats the C++ sources of the suite and its tests with the tree's .clang-format.
#   tools/format.sh --check [FILE...]   lists every line that differs from the house style as
#                                       FILE:LINE and exits 1 when there is any
#   tools/format.sh --fix [FILE...]     formats the files in place
# Without FILEs it takes every C++ source and header under version control, less the folders in
# EXCLUDED (other people's code, generated files). Tables that the formatter would break up are
# fenced in the sources with "// clang-format off" and "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."

# Other people's code and generated sources, as path prefixes; none are checked in today.
EXCLUDED=(third_party/ build)

usage() { echo "usage: tools/format.sh --check|--fix [FILE...]" >&2; exit 2; }
[ $# -ge 1 ] || usage
mode=$1
shift
case "$mode" in --check | --fix) ;; *) usage ;; esac

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" > /dev/null; then
  echo "format.sh: $CLANG_FORMAT is not installed (tools/install-deps.sh installs it)" >&2
  exit 2
fi

product_files() {
  local f skip
  if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.cc' '*.cxx' '*.c' '*.h' '*.hpp' '*.hh'
  else
    find . -path ./build\* -prune -o -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.cxx' \
      -o -name '*.c' -o -name '*.h' -o -name '*.hpp' -o -name '*.hh' \) -print | sed 's|^\./||' | sort
  fi | while IFS= read -r f; do
    skip=0
    for p in "${EXCLUDED[@]}"; do [[ "$f" == "$p"* ]] && skip=1; done
    [ "$skip" = 1 ] || [ ! -f "$f" ] || printf '%s\n' "$f"
  done
}

files=()
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(product_files)
fi
[ ${#files[@]} -gt 0 ] || exit 0

jobs=$(nproc 2> /dev/null || echo 2)
if [ "$mode" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$jobs" "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# --dry-run names the first line of every stretch that would change; print those as FILE:LINE.
# It exits 0 on such findings, so a non-zero exit means clang-format itself failed.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P "$jobs" "$CLANG_FORMAT" --dry-run --style=file > "$out" 2>&1; then
  grep -v 'code should be clang-formatted\|^ \|^\s*\^' "$out" >&2 || true
  echo "format.sh: $CLANG_FORMAT failed, the files were not checked" >&2
  exit 2
fi
report=$(sed -n 's/^\(.*\):\([0-9][0-9]*\):[0-9][0-9]*: \(warning\|error\): code should be clang-formatted.*/\1:\2/p' "$out" |
  sort -t: -k1,1 -k2,2n -u)
if [ -n "$report" ]; then
  printf '%s\n' "$report"
  echo "format.sh: lines differ from .clang-format: $(printf '%s\n' "$report" | wc -l) in" \
    "$(printf '%s\n' "$report" | cut -d: -f1 | sort -u | wc -l) file(s) ($("$CLANG_FORMAT" --version));" \
    "tools/format.sh --fix formats them" >&2
  exit 1
fi
