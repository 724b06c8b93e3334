' Arrays are created and grown in both directions by any access, reading included; [ ] with
' several indices nests arrays; assigning a whole array copies it deeply.
print a[7], " ", isarray(a), " ", lbound(a), ubound(a), "\n"
' expect: undef -1 77
b[1] = "one"
b[3] = "three"
print b[2], " ", lbound(b), ubound(b), " ", b[-2], " ", lbound(b), ubound(b), " ", b[1], b[3], "\n"
' expect: undef 13 undef -23 onethree
' a variable holding one value becomes an array with that value as element 0
c = "old"
c[3] = "new"
d = "old"
d[-2] = "new"
e = "old"
e[0] = "new"
print lbound(c), ubound(c), c[0], " ", lbound(d), ubound(d), d[0], " ", lbound(e), ubound(e), e[0], "\n"
' expect: 03old -20old 00new
' indices are read as longs; undef is index 0
f[2.7] = "two"
f[undef] = "zero"
print f[2], " ", f[0], " ", f[-0.9], " ", lbound(f), ubound(f), "\n"
' expect: two zero zero 02
' several indices nest arrays; each level grows on its own
m[1, 2] = 12
m[2][3] = 23
print m[1][2], " ", m[2, 3], " ", lbound(m), ubound(m), " ", lbound(m[1]), ubound(m[1]), " ", lbound(m[2]), ubound(m[2]), "\n"
' expect: 12 23 12 22 33
m[1, -1] = "low"
print lbound(m[1]), ubound(m[1]), " ", m[1, 2], " ", isarray(m[1]), isarray(m[1, 2]), "\n"
' expect: -12 12 -10
' where a single value is needed an array stands for its first element, repeatedly
g[-1] = 10
g[0] = 20
print g + 1, " ", g & "", "\n"
' expect: 11 10
r[0, 0] = 5
print r * 2, "\n"
' expect: 10
s[5] = 1
t = s[3]
print s + 0, " ", lbound(s), "\n"
' expect: undef 3
' assigning to a variable that holds an array writes its first element
z[0] = 1
z[1] = 2
z = 7
print z[0], z[1], " ", isarray(z), "\n"
' expect: 72 -1
' whole-array assignment makes an independent deep copy
x[0] = 1
x[1, 0] = "inner"
y = x
y[0] = 100
y[1, 0] = "changed"
print x[0], " ", x[1, 0], " ", y[0], " ", y[1, 0], " ", isarray(y), isarray(y[1]), "\n"
' expect: 1 inner 100 changed -1-1
w = "scalar"
w = x
print w[1, 0], " ", lbound(w), ubound(w), "\n"
' expect: inner 01
k[2] = x
x[0] = "later"
print k[2, 0], " ", k[2, 1, 0], " ", lbound(k), ubound(k), "\n"
' expect: 1 inner 22
' assigning an array to a variable that holds one nests the copy in its first element
na[0] = 1
nb[0] = "nb"
na = nb
print isarray(na[0]), " ", na[0, 0], "\n"
' expect: -1 nb
' a copy keeps the references its elements hold
tb = 1
ref rx[0] = tb
rx[1] = "plain"
ry = rx
ry[0] = 5
ry[1] = "changed"
print tb, " ", rx[0], " ", rx[1], "\n"
' expect: 5 5 plain
' UNDEF of an element empties it; of the variable, drops the whole array
ua[0] = 1
ua[1] = 2
undef ua[1]
print lbound(ua), ubound(ua), " ", ua[1], " "
undef ua
print isarray(ua), "\n"
' expect: 01 undef 0
' the left value is formed first: the array already has the element when the value is computed
h[5] = ubound(h)
h[8] = lbound(h) & ".." & ubound(h)
print h[5], " ", h[8], "\n"
' expect: 5 5..8
p[0] = 1
p[1] = 2
p[2] = p
print p[2, 0], p[2, 1], " ", isarray(p[2]), isarray(p[2, 2]), " ", ubound(p[2]), "\n"
' expect: 12 -10 2
' array elements passed to a function are passed by reference
function setit(v)
  v = "set"
end function
setit q[4]
setit q[-4]
print q[4], q[-4], " ", lbound(q), ubound(q), "\n"
' expect: setset -44
