#!/usr/bin/env bash
# A program given through a pipe, as "-" and as /dev/stdin, is read once and runs.
set -euo pipefail
basic=$1
export ZODIZIDURA=/nonexistent/orvela.conf
for name in - /dev/stdin; do
  out=$(printf 'print "piped ", command(), "\\n"\n' | "$basic" -n "$name" x y)
  [ "$out" == "piped x y" ] || { echo "basic $name printed [$out]" >&2; exit 1; }
done
