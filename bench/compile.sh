#!/usr/bin/env bash
# Front-end and start-up costs next to lua5.4, in one run on one machine: compiling and running
# generated programs of 20,000 and 80,000 lines (basic -n), running the 20,000-line program from
# its built binary form (basic -b), and hello. Prints the median time of each in microseconds
# and the ratio. bench/compile.sh [basic-executable] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
basic=${1:-$here/../out/basic}
runs=${2:-7}
command -v lua5.4 >/dev/null || { echo "lua5.4 is needed (apt-get install lua5.4)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/gen_big.py" 20000 "$work/20k"
/usr/bin/python3 "$here/gen_big.py" 80000 "$work/80k"
export ZODIZIDURA=$work/no-configuration
"$basic" -n -o "$work/20k/big.bin" "$work/20k/big.bas"

# microseconds of one execution of "$@", averaged over $reps back-to-back executions
once_us() {
  local reps=$1 t0 t1
  shift
  t0=$(date +%s%N)
  for _ in $(seq "$reps"); do "$@" >/dev/null 2>&1 || true; done
  t1=$(date +%s%N)
  echo $(((t1 - t0) / reps / 1000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# row NAME REPS BASIC-COMMAND... -- LUA-COMMAND...: the two alternate, run by run
row() {
  local name=$1 reps=$2
  shift 2
  local b=() l=() bc=() lc=() seen=0
  for a in "$@"; do
    if [ "$a" = -- ]; then seen=1; elif [ $seen = 0 ]; then bc+=("$a"); else lc+=("$a"); fi
  done
  for _ in $(seq "$runs"); do
    b+=("$(once_us "$reps" "${bc[@]}")")
    l+=("$(once_us "$reps" "${lc[@]}")")
  done
  local mb ml
  mb=$(median "${b[@]}")
  ml=$(median "${l[@]}")
  awk -v n="$name" -v b="$mb" -v l="$ml" 'BEGIN { printf "%-16s %10d %10d %10.2f\n", n, b, l, (l ? b / l : 0) }'
}

printf '%-16s %10s %10s %10s\n' work basic_us lua_us basic/lua
row compile-20k 1 "$basic" -n "$work/20k/big.bas" -- lua5.4 "$work/20k/big.lua"
row compile-80k 1 "$basic" -n "$work/80k/big.bas" -- lua5.4 "$work/80k/big.lua"
row binary-20k 5 "$basic" -b "$work/20k/big.bin" -- lua5.4 "$work/20k/big.lua"
row hello 20 "$basic" -n "$here/hello.bas" -- lua5.4 "$here/peers/hello.lua"
