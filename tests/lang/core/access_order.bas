' An array access walks its indices (or keys) in order: each level is created or grown before
' the next index expression is evaluated, so a later index already sees the earlier levels.
m[1, ubound(m)] = "x"
print lbound(m[1]), ubound(m[1]), " ", m[1, 1], "\n"
' expect: 11 x
print p[2, lbound(p)], " ", lbound(p), ubound(p), lbound(p[2]), ubound(p[2]), "\n"
' expect: undef 2222
' the base element is formed before the index that follows it
q[3][ubound(q)] = "y"
print lbound(q[3]), ubound(q[3]), " ", q[3, 3], "\n"
' expect: 33 y
' keys the same way: the first key's slot exists when the second key is computed
n{"a", ubound(n)} = "z"
print ubound(n), " ", n{"a"}[0], " ", n{"a"}[1], " ", n{"a", 1}, "\n"
' expect: 1 1 z z
' an index that grows the array walked so far: the levels already done are found again in the
' moved array, and their index expressions are not evaluated again
g[1] = 7
calls = 0
function grow(n)
  calls = calls + 1
  g[n] = n
  grow = n
end function
g[1, grow(50)] = "w"
print ubound(g), " ", lbound(g[1]), ubound(g[1]), " ", g[1, 0], g[1, 50], " ", g[50], " ", calls, "\n"
' expect: 50 050 7w 50 1
r[1] = 7
r[1, isdefined(r[40]) + 3] = "x"
print ubound(r), " ", lbound(r[1]), ubound(r[1]), " ", r[1, 0], r[1, 3], "\n"
' expect: 40 03 7x
' an index that drops the levels walked so far: they are made again
h[1, 1] = "old"
function wipe
  undef h
  h = "gone"
  wipe = 2
end function
h[1, wipe()] = "new"
print lbound(h), ubound(h), " ", h[0], " ", lbound(h[1]), ubound(h[1]), " ", h[1, 2], "\n"
' expect: 01 gone 22 new
' keys the same: a key that adds keys moves the pairs; an earlier key keeps the value it had
k{"a"} = 1
function addkeys
  k{"x"} = 1
  k{"y"} = 2
  addkeys = "b"
end function
k{"a", addkeys()} = 3
print ubound(k), " ", k{"a", "b"}, " ", k{"a"}[0], k{"a"}[2], "\n"
' expect: 5 3 1b
key = "p"
function rekey
  key = "changed"
  rekey = 1
end function
w{key, rekey()} = "v"
print w{"p", 1}, " ", ubound(w), " ", key, "\n"
' expect: v 1 changed
