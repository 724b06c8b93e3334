#!/usr/bin/env bash
# Times basic next to python3 and lua5.4 on the same programs, in one run on one machine.
# bench/run.sh [basic-executable] [runs]; prints the median of each and the ratios.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
basic=${1:-$here/../out/basic}
runs=${2:-5}
need=()
# The python3 first on PATH may be a slow wrapper; the system's interpreter is the peer.
python=/usr/bin/python3
[ -x "$python" ] || need+=(python3)
command -v lua5.4 >/dev/null || need+=(lua5.4)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi

# median wall time in milliseconds of running "$@" $runs times
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# peak resident size in MiB of one run of "$@" (empty when /usr/bin/time is missing)
peak_mib() {
  [ -x /usr/bin/time ] || return 0
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1 / 1024}'
}

printf '%-10s %10s %10s %10s %10s %10s %10s %10s %10s\n' program basic_ms python_ms lua_ms basic/py basic/lua \
  basic_MiB py_MiB lua_MiB
for prog in hello fib calls loop arrays strings append assoc assoc100k; do
  [ -f "$here/$prog.bas" ] || continue
  b=$(median_ms "$basic" -n "$here/$prog.bas")
  p=$(median_ms "$python" "$here/peers/$prog.py")
  l=$(median_ms lua5.4 "$here/peers/$prog.lua")
  bm=$(peak_mib "$basic" -n "$here/$prog.bas")
  pm=$(peak_mib "$python" "$here/peers/$prog.py")
  lm=$(peak_mib lua5.4 "$here/peers/$prog.lua")
  awk -v n="$prog" -v b="$b" -v p="$p" -v l="$l" -v bm="$bm" -v pm="$pm" -v lm="$lm" 'BEGIN {
    printf "%-10s %10d %10d %10d %10.2f %10.2f %10s %10s %10s\n", n, b, p, l, (p ? b / p : 0), (l ? b / l : 0), bm, pm, lm }'
done
