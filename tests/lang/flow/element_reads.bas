' Elements of one index read inside loops, as operands of a sum or alone: every kind of element
' value, an index that is no long, an index past either end (reading grows the array), a variable
' that holds no array, and arrays changed by the loop itself; stores below the first index and
' over the key of an associative array; a variable read by the loop that changes its kind.
a[1] = 10
a[2] = 2.5
a[3] = "7"
a[4] = 1
a[5] = 4
ref r = a[1]
a[6] = r
s = 0
for i = 1 to 6
  s = s + a[i]
  t = a[i]
next i
print s, " ", t, " ", lbound(a), ubound(a), "\n"
' expect: 3.450000e+01 10 16
for i = -1 to 7
  t = a[i]
  s = s + a[i] * 2
next i
print s, " ", t, " ", lbound(a), ubound(a), "\n"
' expect: undef undef -17
k = 1.7
n = "2"
for i = 1 to 2
  s = a[k] + a[n]
next i
print s, "\n"
' expect: 1.250000e+01
b = 5
for i = 1 to 2
  s = b[i] + 1
next i
print s, " ", isarray(b), " ", b[0], "\n"
' expect: undef -1 5
c[1] = 1
for i = 2 to 6
  c[i] = c[i - 1] + i
  s = c[i] - c[1]
next i
print c[6], " ", s, "\n"
' expect: 21 20
d[1] = 1
for i = 1 to 3
  d[1] = "x" & i
  s = d[1] & ""
next i
print s, "\n"
' expect: x3
for i = 1 to 3
  low[-i] = i * 2
next i
print lbound(low), ubound(low), " ", low[-3], low[-1], "\n"
' expect: -3-1 62
for j = 1 to 10
  kv{j} = j * 10
next j
for i = 1 to 2
  kv[2] = 500 + i
  y = kv{2}
next i
print y, " ", kv{502}, " ", kv{501}, " ", ubound(kv), "\n"
' expect: undef 20 undef 23
v = 1
s = 0
for i = 1 to 4
  s = s + v * 2
  t = v - 1
  if i = 1 then v = 2.5
  if i = 2 then v = "3"
  if i = 3 then v = maxint
next i
print s, " ", t, "\n"
' expect: 1.844674e+19 9223372036854775806
' A function's local array read in a loop around a call of the same function: each level reads
' its own locals.
function nest(n)
  local v, i, total
  for i = 1 to 3
    v[i] = n * 10 + i
  next i
  total = 0
  for i = 1 to 3
    total = total + v[i]
    if n > 0 and i = 2 then total = total + nest(n - 1)
    total = total + v[i]
  next i
  nest = total
end function
print nest(0), " ", nest(2), "\n"
' expect: 12 216
