#!/usr/bin/env bash
# Installs what the build needs, builds the plain and the sanitizer trees and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
bash scripts/build.sh out
ctest --test-dir out --output-on-failure -j "$jobs"
bash scripts/build.sh out-asan -DORVELA_SANITIZE=ON
export UBSAN_OPTIONS=print_stacktrace=1
# In-process tests also check for leaks. The tests that run basic as a process do not: like any
# command, basic leaves its memory to the operating system when it exits other than after a
# successful run.
process_tests='^(lang|modules)/|^cli\.'
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir out-asan --output-on-failure -j "$jobs" -E "$process_tests"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir out-asan --output-on-failure -j "$jobs" -R "$process_tests"

# The fuzz targets, where clang with libFuzzer is present: each runs a short fixed number of inputs.
probe=$(mktemp -d)
if command -v clang++ >/dev/null 2>&1 &&
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o "$probe/probe" >/dev/null 2>&1; then
  CC=clang CXX=clang++ bash scripts/build.sh out-fuzz -DORVELA_FUZZ=ON -DORVELA_TESTS=OFF
  bash tests/fuzz/run.sh out-fuzz
else
  echo "fuzz targets skipped: no clang with libFuzzer"
fi
rm -rf "$probe"
