#!/usr/bin/env bash
# Builds every program under tests/, examples/ and bench/ (and a generated big program) with
# `basic -n -o` and compares the built files, the exit status and the error output with the
# MD5 sums in manifest.md5, so that work on the front end changes nothing but its speed. The
# built file holds the code nodes, string table and name tables, so equal sums mean equal code.
#   tests/built/check.sh BASIC            compare (the CTest test built_code.identical)
#   tests/built/check.sh BASIC --update   write manifest.md5 anew from BASIC
# When a change is meant to alter built code, regenerate the manifest with --update from the
# new build and commit it with that change.
set -euo pipefail
basic=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mode=${2:-compare}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
manifest=$here/manifest.md5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The generated program: 2,200 lines of functions, locals, IF blocks and calls.
/usr/bin/python3 "$root/bench/gen_big.py" 2200 "$work/gen" >/dev/null

# One line per program: path, MD5 of the built file ("-" if none), exit status, MD5 of stderr.
build_one() {
  local dir=$1 file=$2 name=$3
  rm -f "$work/out.bin"
  local status=0
  (cd "$dir" && ZODIZIDURA="$work/no-configuration" "$basic" -n -o "$work/out.bin" "$file" \
    </dev/null >"$work/stdout" 2>"$work/stderr") || status=$?
  local built=-
  [ -f "$work/out.bin" ] && built=$(md5sum <"$work/out.bin" | cut -d' ' -f1)
  local err
  err=$(cat "$work/stdout" "$work/stderr" | md5sum | cut -d' ' -f1)
  printf '%s %s %s %s\n' "$name" "$built" "$status" "$err"
}

{
  (cd "$root" && find tests examples bench -name '*.bas' | LC_ALL=C sort) | while read -r rel; do
    build_one "$root/$(dirname "$rel")" "$(basename "$rel")" "$rel"
  done
  build_one "$work/gen" big.bas "generated/big.bas"
} >"$work/now.md5"

if [ "$mode" = --update ]; then
  cp "$work/now.md5" "$manifest"
  echo "wrote $(wc -l <"$manifest") entries to $manifest"
  exit 0
fi
# A program recorded and built differently fails; programs added or removed since the manifest
# was written are listed and do not fail (their first recording comes with the next --update).
awk '
  NR == FNR { want[$1] = $0; next }
  !($1 in want) { print "not recorded: " $1; next }
  want[$1] != $0 { print "recorded: " want[$1] "\nbuilt:    " $0; bad++ }
  { seen[$1] = 1 }
  END {
    for (p in want) if (!(p in seen)) print "recorded but not found: " p
    if (bad) {
      print bad " program(s) build differently. If intended: tests/built/check.sh BASIC --update"
      exit 1
    }
  }' "$manifest" "$work/now.md5"
echo "$(wc -l <"$work/now.md5") programs built, none differs from the manifest"
