#!/usr/bin/env bash
# Native stack taken by one level of BASIC calls, per executor and call shape: each program
# recurses until error 98 stops it, once under a 1 MiB and once under a 2 MiB stack limit; the
# extra levels the second stack holds give the bytes per level. The stack guard keeps a reserve
# of a quarter of the stack there (256 KiB, then 512 KiB), so 768 KiB more are usable.
# bench/stack.sh [basic-executable]   (figures to compare come from a Release tree)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
basic=${1:-$here/../out/basic}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tail='on error goto bad
x = d(1)
bad:
print g, "\n"'
cat >"$work/expression.bas" <<PROGRAM
function d(n)
  g = n
  d = d(n + 1)
end function
$tail
PROGRAM
cat >"$work/operand.bas" <<PROGRAM
function d(n)
  g = n
  d = 1 + d(n + 1)
end function
$tail
PROGRAM
cat >"$work/statement.bas" <<PROGRAM
sub s(n)
  g = n
  call s(n + 1)
end sub
on error goto bad
call s(1)
bad:
print g, "\n"
PROGRAM
cat >"$work/locals.bas" <<PROGRAM
function d(n)
  local a, b, c
  a = n
  b = a + 1
  c = b + 1
  g = n
  d = d(b)
end function
$tail
PROGRAM
cat >"$work/byref.bas" <<PROGRAM
function r(x, n)
  local t
  x = n
  g = n
  r = r(t, n + 1)
end function
on error goto bad
x = r(p, 1)
bad:
print g, "\n"
PROGRAM
cat >"$work/sum.bas" <<PROGRAM
function d(n)
  g = n
  d = d(n + 1) + d(n + 2)
end function
$tail
PROGRAM

levels() { # stack-KiB plain program
  (ulimit -s "$1" && ORVELA_PLAIN_EXEC=$2 "$basic" "$3") 2>/dev/null | tail -1
}
printf '%-12s %12s %12s %10s %10s\n' shape plain_levels decoded_levels plain_B decoded_B
for shape in statement expression operand locals byref sum; do
  row=("$shape")
  bytes=()
  for plain in 1 0; do
    small=$(levels 1024 "$plain" "$work/$shape.bas")
    big=$(levels 2048 "$plain" "$work/$shape.bas")
    row+=("$big")
    bytes+=("$(awk -v a="$small" -v b="$big" 'BEGIN { print (b > a ? int(786432 / (b - a) + 0.5) : "-") }')")
  done
  printf '%-12s %12s %12s %10s %10s\n' "${row[@]}" "${bytes[@]}"
done
