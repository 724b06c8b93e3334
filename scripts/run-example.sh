#!/usr/bin/env bash
# Installs what the build needs, builds the interpreter alone (no tests) and runs an example program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B out -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build out --target basic -j "$(nproc)"
./out/basic -n examples/tour.bas
