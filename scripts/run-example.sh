#!/usr/bin/env bash
# Installs what the build needs, builds the interpreter and runs an example program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh out
./out/basic -n examples/tour.bas
