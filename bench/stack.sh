#!/usr/bin/env bash
# Deep recursion per executor and call shape: each program recurses until error 98 stops it,
# under a 1 MiB stack limit. Calls that nest move to stack segments when the thread's stack is
# nearly used up, so every shape should reach the level budget there as with any larger stack.
# The bytes per level are the peak memory of the run (native stack and heap) above that of a
# program that calls nothing, divided by the levels reached.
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

cat >"$work/none.bas" <<PROGRAM
print 1, "\n"
PROGRAM

run() { # plain program: the last line printed and the peak memory in KiB
  (ulimit -s 1024 && ORVELA_PLAIN_EXEC=$1 /usr/bin/time -f '%M' -o "$work/peak" "$basic" "$2") 2>/dev/null | tail -1
  cat "$work/peak"
}
printf '%-12s %12s %12s %10s %10s\n' shape plain_levels decoded_levels plain_B decoded_B
for shape in statement expression operand locals byref sum; do
  row=("$shape")
  bytes=()
  for plain in 1 0; do
    { read -r levels; read -r peak; } < <(run "$plain" "$work/$shape.bas")
    { read -r _; read -r base; } < <(run "$plain" "$work/none.bas")
    row+=("$levels")
    bytes+=("$(awk -v l="$levels" -v p="$peak" -v b="$base" 'BEGIN { print (l > 0 ? int((p - b) * 1024 / l + 0.5) : "-") }')")
  done
  printf '%-12s %12s %12s %10s %10s\n' "${row[@]}" "${bytes[@]}"
done
