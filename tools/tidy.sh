#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over C++ files and prints what it finds.
#   tools/tidy.sh [FILE...]   without FILEs: the C++ files that the last commit touched
# Needs build/compile_commands.json (tools/build.sh writes it). Findings fail the run only where
# .clang-tidy makes them errors (WarningsAsErrors); a file clang-tidy cannot check (a compile
# error, a crash) always does, after the other files have been checked.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${KY_BUILD_DIR:-build}
CLANG_TIDY=${CLANG_TIDY:-clang-tidy}
if ! command -v "$CLANG_TIDY" > /dev/null; then
  echo "tidy.sh: $CLANG_TIDY is not installed (tools/install-deps.sh installs it)" >&2
  exit 2
fi

files=()
if [ $# -gt 0 ]; then
  files=("$@")
elif ! git rev-parse --verify --quiet HEAD~1 > /dev/null; then
  echo "tidy.sh: the last commit has no parent, nothing to compare; clang-tidy skipped"
  exit 0
else
  mapfile -t files < <(git diff --name-only --diff-filter=d HEAD~1 HEAD -- \
    '*.cpp' '*.cc' '*.cxx' '*.c' '*.h' '*.hpp' '*.hh')
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy.sh: no C++ file touched by the last commit"
  exit 0
fi

# A header is checked through the source file of the same name, which includes it: clang-tidy
# guesses a header's own compile command badly (the .clang-tidy arguments land after "--").
units=()
for f in "${files[@]}"; do
  case "$f" in
    *.h | *.hpp | *.hh)
      unit=""
      for ext in cpp cc cxx c; do [ -f "${f%.*}.$ext" ] && unit="${f%.*}.$ext" && break; done
      if [ -z "$unit" ]; then
        echo "tidy.sh: $f has no source file of its name; its findings show when a source including it is checked"
        continue
      fi
      f=$unit
      ;;
  esac
  [[ " ${units[*]} " == *" $f "* ]] || units+=("$f")
done

# A wholesale change (the tree formatted once) would take an hour here: only the first
# KY_TIDY_MAX files are checked then, and the run says so.
max=${KY_TIDY_MAX:-20}
if [ ${#units[@]} -gt "$max" ]; then
  echo "tidy.sh: the last commit touched ${#units[@]} source files; checking the first $max (KY_TIDY_MAX)"
  units=("${units[@]:0:$max}")
fi

if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
  echo "tidy.sh: no $BUILD_DIR/compile_commands.json; configure the build first (tools/build.sh)" >&2
  exit 2
fi
failed=()
for f in "${units[@]}"; do
  # without its own compile command clang-tidy guesses one badly (see above)
  if ! grep -qF "\"file\": \"$PWD/$f\"" "$BUILD_DIR/compile_commands.json"; then
    echo "tidy.sh: $f is not compiled in this build ($BUILD_DIR), not checked"
    continue
  fi
  echo "tidy.sh: $f"
  rc=0
  timeout 600 "$CLANG_TIDY" -p "$BUILD_DIR" --quiet "$f" 2>&1 | grep -v '^[0-9]* warnings\? generated\.$' || rc=${PIPESTATUS[0]}
  [ "$rc" = 0 ] || failed+=("$f (exit $rc)")
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'tidy.sh: clang-tidy could not check or found errors in: %s\n' "${failed[@]}" >&2
  exit 1
fi
