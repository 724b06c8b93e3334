#!/usr/bin/env bash
# Installs what the build needs, builds the plain and the sanitizer trees and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
bash scripts/build.sh out
ctest --test-dir out --output-on-failure -j "$jobs"
# The programs once more with every indexed key lookup checked against a scan of the pairs.
ORVELA_CHECK_KEYS=1 ctest --test-dir out --output-on-failure -j "$jobs" -R '^(lang|modules)/'
bash scripts/build.sh out-asan -DORVELA_SANITIZE=ON
export UBSAN_OPTIONS=print_stacktrace=1
# In-process tests also check for leaks. The tests that run basic as a process do not: like any
# command, basic leaves its memory to the operating system when it exits other than after a
# successful run.
process_tests='^(lang|modules|examples)/|^(cli|install)\.'
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir out-asan --output-on-failure -j "$jobs" -E "$process_tests"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir out-asan --output-on-failure -j "$jobs" -R "$process_tests"
# The threaded embedding host under ThreadSanitizer, in a tree of its own that builds only the
# engine, that host and its module. Without address randomisation where the system allows that,
# as the sanitizer's memory layout cannot live with the wide randomisation some kernels use.
cmake -S . -B out-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVELA_SANITIZE_THREAD=ON >/dev/null
cmake --build out-tsan -j "$jobs" --target c_mt_host
fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_layout=(setarch "$(uname -m)" -R); fi
"${fixed_layout[@]}" ctest --test-dir out-tsan --output-on-failure -R '^c_mt_host$'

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
