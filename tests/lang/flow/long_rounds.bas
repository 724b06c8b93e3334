' Counters and variables updated in place inside loops, in functions (local counters, local
' operands and elements, an argument bound to the caller's variable) and at the top level: a long
' leaving the range, a quotient that is no long, a counter or variable that changes its kind
' inside the loop, all as a fresh assignment.
function rounds(n, out)
  local i, s, k, v
  s = 0
  k = 3
  v[1] = 5
  v[2] = 7
  for i = 1 to 4
    s = s + i * k
    s = s - v[i % 2 + 1]
    out = out + i
  next i
  v[3] = 2.5
  for i = 1 to 3
    s = s + v[i]
  next i
  rounds = s
end function
t = 100
print rounds(4, t), " ", t, "\n"
' expect: 2.050000e+01 110
function kinds
  local i, s, d
  s = 1
  d = 10
  for i = 1 to 6
    if i = 3 then
      s = s + 0.5
    endif
    if i = 5 then
      i = 5.5
    endif
    s = s * 2
    d = d / 2
  next i
  kinds = s & " " & d & " " & i
end function
print kinds(), "\n"
' expect: 36 0.312500 6.500000
s = maxint - 1
for i = 1 to 3
  s = s + 1
next i
print s, " ", type(s), "\n"
' expect: 9.223372e+18 2
m = -maxint
for i = 1 to 2
  m = m - i
next i
print m, " ", type(m), "\n"
' expect: -9.223372e+18 2
for i = 1 to 3
  if i = 2 then
    i = "2"
  endif
  print i, " "
next i
print "\n"
' expect: 1 2 3 
' Stores of longs over elements of other kinds, one past the end and below the first index, into
' a local array, and into a variable that holds no array.
w[1] = "a"
w[2] = 1.5
for i = 0 to 4
  w[i] = i * 3
next i
print lbound(w), ubound(w), " ", w[0], w[1], w[2], w[4], " ", type(w[1]), type(w[2]), "\n"
' expect: 04 03612 33
function fill(n)
  local i, a, total
  total = 0
  for i = 1 to n
    a[i] = i * i
  next i
  for i = 1 to n
    total = total + a[i]
  next i
  fill = total
end function
print fill(20), "\n"
' expect: 2870
n = 7
for i = 1 to 2
  n[i] = i
next i
print isarray(n), " ", n[2], "\n"
' expect: -1 2
' Limits read from variables and computed at every round: changed by the body to a smaller long,
' a double and a string, and a local limit in a function.
n = 6
for i = 1 to n
  print i, " "
  if i = 2 then
    n = 3
  endif
next i
print "\n"
' expect: 1 2 3 
m = 2
for i = 1 to m + 1
  print i, " "
  m = m + 0.5
next i
print "\n"
' expect: 1 2 3 4 5 
k = 3
for i = 1 to k
  print i, " "
  k = "2"
next i
print "\n"
' expect: 1 2 
function upto(n)
  local i, t
  t = 0
  for i = 1 to n - 1
    t = t + i
  next i
  upto = t
end function
print upto(5), " ", upto(1), "\n"
' expect: 10 0
' Assignments and conditions of longs beside other kinds: a variable that holds a double or
' nothing yet, conditions that are no longs.
x = 1.5
for i = 1 to 3
  x = i * 2
  y = i + 1
  if x - 4 then
    print x, " "
  endif
next i
print y, "\n"
' expect: 2 6 4
j = 0
while j < 2.5
  j = j + 1
wend
c = "1"
repeat
  c = c - 1
until c
print j, " ", c, "\n"
' expect: 3 -1
' Operators over an operator of two operands and one more operand, on either side: differences
' and quotients, a long leaving the range inside or outside, an element, a double.
b[1] = 5
b[2] = 2.5
t = 0
for i = 1 to 2
  t = t + (20 - i * 3)
  t = t - (i * 3 - 20) % 4
  u = b[i] * 2 - i
  h = maxint - i + 2
  if i * 2 - 3 then
    v = maxint * i - 1
  endif
next i
print t, " ", u, " ", h, " ", v, "\n"
' expect: 34 3 9223372036854775807 1.844674e+19
' An argument bound to the caller's variable read as an operand, a long or not, and a local
' assigned afresh at every call.
function twice(a)
  local t
  t = a * 2
  twice = t
end function
q = 21
d = 1.25
print twice(q), " ", twice(q + 1), " ", twice(d), "\n"
' expect: 42 44 2.500000e+00
