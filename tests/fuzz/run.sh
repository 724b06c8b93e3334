#!/usr/bin/env bash
# Runs every fuzz target of a fuzz tree (see README.md) on its corpus, seeded on first use from
# the program tests: tests/fuzz/run.sh BUILD-DIR [libFuzzer options...]
# Without options each target runs 200 inputs beyond its seeds (the smoke test of
# scripts/test.sh); for a long run pass for example -max_total_time=600. The corpora and any
# crash files live in BUILD-DIR/fuzz/work; the number of inputs each target ran is printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(-runs=200)
work=$build/fuzz/work
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export TMPDIR=$work/tmp  # the targets' scratch directories
mkdir -p "$TMPDIR"

# Seeds: the test programs, their binary forms and standalone executables made of them, the
# text configurations of the tests and their compiled forms.
seed() {
  local dir=$work/seeds
  [ -d "$dir" ] && return
  mkdir -p "$dir"/{source,binary,exe,textconfig,config}
  local basic=$build/basic n=0
  while IFS= read -r -d '' program; do
    n=$((n + 1))
    cp "$program" "$dir/source/$n.bas"
    (cd "$(dirname "$program")" && ASAN_OPTIONS=detect_leaks=0 "$basic" -n -o "$dir/binary/$n.bin" \
      "$program" >/dev/null 2>&1) || rm -f "$dir/binary/$n.bin"
    if [ -s "$dir/binary/$n.bin" ] && [ $((n % 4)) -eq 0 ]; then
      { head -c 64 /dev/zero; cat "$dir/binary/$n.bin"; printf 'ORVELLATRIX\x40\0\0\0\0\0\0\0'; } >"$dir/exe/$n"
    fi
  done < <(find "$root/tests/lang" -name '*.bas' -print0 | sort -z)
  n=0
  while IFS= read -r -d '' text; do
    n=$((n + 1))
    cp "$text" "$dir/textconfig/$n.txt"
    ASAN_OPTIONS=detect_leaks=0 "$basic" -f "$dir/config/$n.cfg" -k "$text" >/dev/null 2>&1 || rm -f "$dir/config/$n.cfg"
  done < <(find "$root/tests/lang" "$root/tests/fuzz/seeds" -name '*.conf' -print0 | sort -z)
}

seed
status=0
for target in source binary exe textconfig config; do
  corpus=$work/$target
  if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus"
    cp "$work/seeds/$target/"* "$corpus/" 2>/dev/null || true
  fi
  log=$work/$target.log
  dict=()
  [ -f "$root/tests/fuzz/$target.dict" ] && dict=(-dict="$root/tests/fuzz/$target.dict")
  if "$build/fuzz/${target}_fuzz" -timeout=20 -max_len=65536 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$work/$target-" "${options[@]}" "$corpus" >"$log" 2>&1; then
    echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs"
  else
    echo "$target: FAILED, see $log"
    tail -40 "$log"
    status=1
  fi
done
exit $status
