' The split statements: pieces, leading and trailing separators, quotes, and several targets.
splita ",a,,b," by "," to q
print lbound(q), " ", ubound(q), " ", q[0], "|", q[1], "|", q[2], "\n"
' expect: 0 2 a||b
splita "," by "," to e
print ubound(e), " ", isundef(e[0]), "\n"
' expect: 0 -1
splita "abc" by "" to c
print ubound(c), " ", c[0], c[1], c[2], "\n"
' expect: 2 abc
splita "" by "," to u
print isundef(u), "\n"
' expect: -1
w = 5
splita "x;y" by ";" to w
print ubound(w), " ", w[1], "\n"
' expect: 1 y
splitaq "a,'b,c',d" by "," quote "'" to w
print ubound(w), " ", w[0], "|", w[1], "|", w[2], "\n"
' expect: 2 a|b,c|d
splitaq ",a," by "," quote "'" to w
print ubound(w), " [", w[0], "|", w[1], "|", w[2], "]\n"
' expect: 2 [|a|]
splitaq "x'a,b'y,'open" by "," quote "'" to w
print ubound(w), " ", w[0], "|", w[1], "\n"
' expect: 1 xa,by|open
split "a,b,c" by "," to x, y
print x, " ", y, "\n"
' expect: a b,c
split "a,b,c," by "," to x, y
print x, " ", y, "\n"
' expect: a b,c
split "a" by "," to x, y
print x, " ", isundef(y), "\n"
' expect: a -1
split "abc" by "" to x, y
print x, " ", y, "\n"
' expect: a bc
split undef by "," to x, y
print isundef(x), " ", isundef(y), "\n"
' expect: -1 -1
