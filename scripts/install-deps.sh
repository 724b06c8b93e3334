#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; packages already present are skipped.
set -euo pipefail
pkgs=(g++ cmake make libgtest-dev libgmock-dev libcrypt-dev pkg-config man-db)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
# Optional: clang with libFuzzer for the fuzz targets; skipped where the packages do not exist.
optional=(clang libclang-rt-14-dev)
for p in "${optional[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 && continue
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$p" >/dev/null 2>&1 ||
    echo "optional package $p not installed"
done
