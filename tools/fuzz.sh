#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and runs each for a while,
# starting from the example and test programs and with dictionaries taken from the tables the
# tools themselves use. Exits non-zero on a crash, a hang or a sanitizer report; the input that
# caused it is left in the work folder it names.
#   tools/fuzz.sh [SECONDS] [TARGET...]       SECONDS per target, 60 by default
#   KY_FUZZ_RUNS=N                            stop each target after N inputs if sooner
#   KY_FUZZ_WORK=DIR                          keep corpora there (grows from run to run)
#   KY_FUZZ_ASSEMBLE=1                        compiler_fuzz also hands every program it accepts to
#                                             the pager and the assembler, and stops when they refuse it
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(compiler_fuzz fuzz_assembler fuzz_pager fuzz_lese_obj fuzz_editor_files)

if ! command -v clang++ > /dev/null; then
  echo "fuzz.sh: clang++ is not installed" >&2
  exit 2
fi
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKY_FUZZ=ON \
    -DKY_WITH_GUI=OFF > build-fuzz-configure.log
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}" Ky_DOD16 Za_ZUZ16 ky_data
bin=$root/build-fuzz/bin

work=${KY_FUZZ_WORK:-$(mktemp -d /tmp/ky-fuzz.XXXXXX)}
mkdir -p "$work"
work=$(realpath "$work")
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{bas,src,obj,editor}

# ---- seeds -----------------------------------------------------------------------------------
cp "$root"/examples/*.bas "$root"/tests/sim/*.bas "$root"/tests/compiler/corpus/*.bas "$root"/tests/assembler/programs/*.bas \
  "$seeds/bas/"
cp "$root"/tests/sim/*.src "$root"/tests/frontend/testdata/*.src "$seeds/src/"
find "$root/tests/assembler/cases" "$root/tests/assembler/programs" -type f -iname '*.src' \
  -exec cp {} "$seeds/src/" \; 2> /dev/null || true
cp "$root"/tests/frontend/testdata/*.obj "$seeds/obj/"
# The compiler's output of every example, and the assembler's files of it, are what the
# assembler, the pager and the object reader meet in use.
chain=$(mktemp -d)
for bas in "$root"/examples/*.bas; do
  name=$(basename "$bas" .bas)
  cp "$bas" "$chain/$name.bas"
  (cd "$chain" && "$bin/Ky_DOD16" "$name" /R > /dev/null 2>&1 && "$bin/Za_ZUZ16" "$name" > /dev/null 2>&1) || true
  for ext in SRC OBJ HEX; do
    [ -f "$chain/$name.$ext" ] && cp "$chain/$name.$ext" "$seeds/$([ $ext = SRC ] && echo src || echo obj)/$name.$ext"
  done
done
rm -rf "$chain"
cp "$root"/data/Ky_Tav_M*.txt "$seeds/editor/"
printf 'BLINK.BAS\r\nLIB.INC\r\n \r\n \r\n \r\n \r\n \r\n \r\nCourier New\r\n10\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n' \
  > "$seeds/editor/project.PCL"

# ---- dictionaries: the words as the tools' own tables spell them ------------------------------
quoted() { grep -o '"[^"]*"' | sort -u; }
sed -n '/kKeywords = {/,/^};/p' "$root/compiler/core/keywords.cpp" | quoted > "$work/compiler.dict"
cat "$root/data/Directiv.dat" | tr -d '\r' | grep -v '^$' | sed 's/.*/"&"/' >> "$work/compiler.dict"
printf '"DEFINE"\n"DEVICE"\n"IF"\n":"\n","\n"\\x0d\\x0a"\n"\x27"\n' >> "$work/compiler.dict"
{
  sed -n '/kDirectives = {{/,/^}};/p' "$root/assembler/assembler.cpp"
  cat "$root/assembler/instruction_set.cpp" "$root/assembler/pager.cpp"
} | grep -o '{"[a-zA-Z0-9_]*",' | grep -o '"[^"]*"' | sort -u > "$work/assembler.dict"
printf '"0x"\n"H"\n"B"\n"$"\n";"\n","\n"<<"\n">>"\n"\\x0d\\x0a"\n";#CBAS"\n' >> "$work/assembler.dict"
# HEX/OBJ records: start, end-of-file record, the configuration word and data EEPROM addresses
# in both address forms, the trailer record at word 2080h (and 0FFDh in older files), record types.
cat > "$work/obj.dict" << 'EOF'
":"
":00000001FF"
"\x0d\x0a"
"00"
"01"
"02"
"04"
"400E00"
"200700"
"420000"
"210000"
"410000"
"208000"
"1FFA00"
"0FFD00"
"3FFF"
"FF3F"
EOF

# ---- runs ------------------------------------------------------------------------------------
declare -A seedOf=([compiler_fuzz]=bas [fuzz_assembler]=src [fuzz_pager]=src [fuzz_lese_obj]=obj [fuzz_editor_files]=editor)
declare -A dictOf=([compiler_fuzz]=compiler [fuzz_assembler]=assembler [fuzz_pager]=assembler [fuzz_lese_obj]=obj)
limit=(-max_total_time="$seconds")
[ -n "${KY_FUZZ_RUNS:-}" ] && limit+=(-runs="$KY_FUZZ_RUNS")
failed=0
for t in "${targets[@]}"; do
  corpus=$work/corpus/$t
  mkdir -p "$corpus" "$work/artifacts/$t"
  dict=()
  [ -n "${dictOf[$t]:-}" ] && dict=(-dict="$work/${dictOf[$t]}.dict")
  log=$work/$t.log
  status=0
  "$bin/$t" "${limit[@]}" "${dict[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$t/" "$corpus" "$seeds/${seedOf[$t]}" > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ $status -ne 0 ]; then
    failed=1
    echo "$t: FAILED after ${runs:-?} runs; see $log and $work/artifacts/$t/"
  else
    echo "$t: ${runs:-?} runs, ${rate:-?} per second, no fault"
  fi
done
echo "fuzz work folder: $work"
exit $failed
