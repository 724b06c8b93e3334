' A variable updated from itself inside loops: v = v op e keeps the result's kind rules (a long
' leaves the range as a double, a double result replaces a long), a variable that is undef, a
' string or a reference, and a division by zero, all as a fresh assignment.
s = maxint - 2
for i = 1 to 3
  s = s + 1
next i
print s, " ", type(s), "\n"
' expect: 9.223372e+18 2
m = 3
for i = 1 to 4
  m = m * 2
  m = m - 1
  m = m / 2
next i
print m, "\n"
' expect: 1
for i = 1 to 3
  u = u + i
  w = w & i
  q = q % 3
next i
print u, " ", w, " ", q, "\n"
' expect: undef 123 undef
t = "5"
for i = 1 to 2
  t = t + 1
next i
print t, " ", type(t), "\n"
' expect: 7 3
x = 1
ref r = x
for i = 1 to 3
  r = r + i
  x = x * 2
next i
print x, " ", r, "\n"
' expect: 30 30
d = 0.5
for i = 1 to 3
  d = d + i
  d = d < 100
next i
print d, "\n"
' expect: -1
z = 10
for i = 1 to 2
  z = z \ (i - 1)
next i
print z, "\n"
' expect: undef
' The second operand an operator over constants or plain variables: its result's kind, a long
' leaving the range inside it, operands that are no numbers held directly, a zero divisor.
s = 0
k = 2.5
for i = 1 to 4
  s = s + i % 3
  s = s - k * i
next i
print s, "\n"
' expect: -21
b = 0
for i = 1 to 2
  b = b + maxint * i
next i
print b, "\n"
' expect: 2.767012e+19
c = 1
n = "4"
ref p = c
for i = 1 to 3
  c = c + n * i
  c = c + p - i
  c = c * (i \ 1)
next i
print c, "\n"
' expect: 447
e = 7
for i = 1 to 2
  e = e + i % 0
next i
print e, "\n"
' expect: undef
' Other operators over two longs: a product leaving the range, comparisons and differences.
p = maxint \ 2
q = 7
for i = 1 to 3
  p = p * 2
  q = q < 9
  q = q - i
next i
print p, " ", type(p), " ", q, "\n"
' expect: 3.689349e+19 2 -4
