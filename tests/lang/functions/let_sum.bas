' LET of a plain variable from the sum or difference of calls: the kinds of value it held, a
' variable the calls change, make an array or give a copy of one, a reference, undef operands and errors.
function one(x)
  one = x
end function
function nothing(x)
end function
function grow(x)
  g[1] = x
  grow = x
end function
function twice(x)
  twice = x * 2
end function
function inref(r)
  r = one(r) + 1
  inref = r
end function
function keep(x)
  keep = x
  s = "changed"
end function
s = 1
s = one(2) + one(3)
print s, "\n"
' expect: 5
s = "text"
s = one(2) - 0.5
print s, "\n"
' expect: 1.500000e+00
s = one(1) + nothing(1)
print s, "\n"
' expect: undef
s = 10
s = keep(4) + s
print s, "\n"
' expect: 4
g = 0
g = grow(7) + 1
print g[0], " ", g[1], "\n"
' expect: 8 7
a = 5
print inref(a), " ", a, "\n"
' expect: 6 6
h[2] = 3
h = one(1) + 1
print h[1], " ", h[2], "\n"
' expect: undef 2
function copyin(x)
  w = h
  copyin = x
end function
w = 0
w = copyin(4) + one(1)
print w[1], " ", w[2], "\n"
' expect: 5 2
t = 0
for i = 1 to 5
  t = twice(i) + t
next i
print t, "\n"
' expect: 30
u = one("x") + nothing(1)
print u, "\n"
' expect: undef
function fails(x)
  error x
end function
on error goto trap
u = 1
u = one(1) + fails(21)
' expect: trapped 21
print u, "\n"
' expect: 1
end
trap:
  print "trapped ", error(), "\n"
  resume next
