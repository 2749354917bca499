#!/usr/bin/env bash
# Installs what is needed, builds, checks the house style, runs every test, then builds the Debian
# package and builds an example with the programs unpacked from it (tools/package-check.sh).
#   KY_WERROR=1          warnings are errors
#   KY_SANITIZER_RUN=1   afterwards builds a fresh build-sanitize/ with ASan and UBSan and runs the
#                        tests there; the window programs are left out of that build
#                        (-DKY_WITH_GUI=OFF), which keeps it to about the time of the plain run
#   KY_FUZZ_RUN=1        afterwards, when clang is installed, runs every fuzz target for
#                        KY_FUZZ_SECONDS (60) seconds (tools/fuzz.sh, its own build-fuzz/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
werror=()
[ "${KY_WERROR:-0}" = 1 ] && werror=(-DKY_WERROR=ON)
bash tools/build.sh "${werror[@]}"

# The house style: every C++ file as .clang-format lays it out (seconds), and clang-tidy's
# findings on the C++ files of the last commit (it needs the build's compile_commands.json).
bash tools/format.sh --check
bash tools/tidy.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
bash tools/package-check.sh

# The VS Code extension packed as a .vsix from its npm packages (about a minute with a warm cache).
if command -v npm > /dev/null; then
  if (cd editors/vscode && npm ci --no-audit --no-fund); then
    (cd editors/vscode && npm run package)
  else
    echo "test.sh: the npm packages could not be installed (no registry?), the extension is not packed"
  fi
else
  echo "test.sh: no npm here, the VS Code extension is not packed"
fi

if [ "${KY_SANITIZER_RUN:-0}" = 1 ]; then
  rm -rf build-sanitize
  # no -Werror here: the instrumentation makes GCC warn inside libstdc++ (maybe-uninitialized)
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKY_SANITIZE=ON -DKY_WITH_GUI=OFF \
    > build-sanitize-configure.log
  cmake --build build-sanitize -j "$(nproc)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" --timeout 900
fi

if [ "${KY_FUZZ_RUN:-0}" = 1 ]; then
  # clang without its fuzzer runtime (libclang-rt-dev) cannot link the targets: that is a missing
  # tool on this machine, not a fault of ours
  probe=$(mktemp -d)
  if command -v clang++ > /dev/null &&
     echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
       clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe/probe" 2> /dev/null; then
    bash tools/fuzz.sh "${KY_FUZZ_SECONDS:-60}"
  else
    echo "test.sh: no clang++ with libFuzzer here, the fuzz run is skipped"
  fi
  rm -rf "$probe"
fi
