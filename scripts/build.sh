#!/usr/bin/env bash
# Configures and builds one tree: scripts/build.sh [out-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out}
shift || true
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$out" -j "$(nproc)"
