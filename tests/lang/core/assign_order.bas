' An assignment forms its left value once: each index or key expression runs exactly once, also
' when the right side is a function that moves the array's slots, and the value lands in the
' element the indices named.
calls = 0
function f
  calls = calls + 1
  f = calls
end function
function kf
  calls = calls + 1
  kf = "k" & calls
end function
' the right side grows the array the left value indexes
function grow
  a[100] = "far"
  grow = "g"
end function
a[f()] = grow()
print calls, " ", a[1], " ", ubound(a), " ", a[100], "\n"
' expect: 1 g 100 far
calls = 0
b[1] = 10
function growb
  b[50] = 0
  growb = 5
end function
b[f()] += growb()
print calls, " ", b[1], " ", ubound(b), "\n"
' expect: 1 15 50
' a key: the right side adds keys, so the pairs move
calls = 0
function addkeys
  h{"x"} = 1
  h{"y"} = 2
  addkeys = "v"
end function
h{kf()} = addkeys()
print calls, " ", h{"k1"}, " ", ubound(h), "\n"
' expect: 1 v 5
' two indices, each evaluated once
calls = 0
function growm
  m[7, 7] = "far"
  growm = "g"
end function
m[f(), f()] = growm()
print calls, " ", m[1, 2], " ", m[7, 7], " ", ubound(m), ubound(m[1]), "\n"
' expect: 2 g far 72
' the right side drops the array: the levels are made again at the saved indices
calls = 0
n[1, 1] = "old"
function wipe
  undef n
  wipe = "new"
end function
n[f(), f()] = wipe()
print calls, " ", lbound(n), ubound(n), " ", n[1, 2], "\n"
' expect: 2 11 new
' the right side shrinks the array: the element is made again
calls = 0
s[1] = 1
s[2] = 2
s[3] = 3
function shrink
  undef s
  s[1] = "one"
  shrink = "three"
end function
s[f() + 2] = shrink()
print calls, " ", s[1], " ", s[3], " ", lbound(s), ubound(s), "\n"
' expect: 1 one three 13
' a key held in a variable the right side changes keeps the value it had
key = "p"
function rekey
  key = "changed"
  w{"q"} = 0
  rekey = "v"
end function
w{key} = rekey()
print w{"p"}, " ", key, " ", isdefined(w{"changed"}), "\n"
' expect: v changed 0
' compound assignments of every kind, and SWAP and REF, form their left value once
calls = 0
c[1] = 8
c[2] = 8
c[3] = 8
c[4] = 8
c[5] = "x"
function growc
  c[60] = 0
  growc = 2
end function
c[f()] -= growc()
c[f()] *= growc()
c[f()] /= growc()
c[f()] \= growc()
c[f()] &= growc()
print calls, " ", c[1], c[2], c[3], c[4], c[5], "\n"
' expect: 5 61644x2
calls = 0
t[1] = "a"
t2 = "b"
swap t[f()], t2
print calls, " ", t[1], t2, "\n"
' expect: 1 ba
' the second left value grows the array of the first
calls = 0
u[1] = "u"
function growt
  t[30] = 0
  growt = 1
end function
swap t[f()], u[growt()]
print calls, " ", t[1], " ", u[1], " ", ubound(t), "\n"
' expect: 1 u b 30
calls = 0
r[1] = 0
function growr
  r[40] = 0
  growr = 1
end function
ref r[f()] = q[growr()]
q[1] = "seen"
print calls, " ", r[1], " ", ubound(r), "\n"
' expect: 1 seen 40
' the second left value drops and remakes the array of the first: the first is made again, and
' the second is found again when that moved it
v[1] = "a"
v[2] = "b"
function shrinkv
  undef v
  v[5] = "z"
  shrinkv = 5
end function
swap v[1], v[shrinkv()]
print v[1], " ", v[5], " ", lbound(v), ubound(v), "\n"
' expect: z undef 15
x[1] = 0
function shrinkx
  undef x
  x[5] = "z"
  shrinkx = 5
end function
ref x[1] = x[shrinkx()]
x[5] = "seen"
print x[1], " ", lbound(x), ubound(x), "\n"
' expect: seen 15
