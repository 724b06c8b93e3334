' An array access walks its indices (or keys) in order: each level is created or grown before
' the next index expression is evaluated, so a later index already sees the earlier levels.
' skip: basic evaluates every index and key of an access before it takes or creates the first level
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
