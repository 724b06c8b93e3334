#!/usr/bin/env bash
# Installs what the build needs, builds the plain and the sanitizer trees and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
bash scripts/build.sh out
ctest --test-dir out --output-on-failure -j "$jobs"
bash scripts/build.sh out-asan -DORVELA_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir out-asan --output-on-failure -j "$jobs"
