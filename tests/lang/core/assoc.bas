' Associative arrays: { } keys stored with their values as alternating elements; a missing key
' is added by any access; keys of different types never match; option "compare" bit 0 makes
' string keys match without letter case.
s{"a"} = 1
s{"b"} = "bee"
print s{"a"}, " ", s{"b"}, " ", s{"c"}, " ", lbound(s), ubound(s), "\n"
' expect: 1 bee undef 05
print s[0], s[1], s[2], s[3], s[4], " ", s[5], "\n"
' expect: a1bbeec undef
s{"a"} = "again"
print s{"a"}, " ", ubound(s), "\n"
' expect: again 5
' the long 1, the double 1.0 and the string 1 are three keys; undef is a key as well
u{1} = "long"
u{1.0} = "double"
u{"1"} = "string"
u{undef} = "undef"
print u{1}, " ", u{1.0}, " ", u{"1"}, " ", u{undef}, " ", u{2 - 1}, " ", u{0.5 * 2}, " ", ubound(u) - lbound(u) + 1, "\n"
' expect: long double string undef long long 8
' a stored key is compared with all its bytes
z{"a" & chr(0) & "b"} = "zero"
print z{"a"}, " ", z{"a" & chr(0) & "b"}, " ", ubound(z), "\n"
' expect: undef zero 3
' case: reading key A after setting key a adds A, unless compare bit 0 is set
c{"a"} = 1
print c{"A"}, " ", ubound(c), "\n"
' expect: undef 3
option compare ovcaseinsensitive
d{"Key"} = "first"
print d{"KEY"}, " ", d{"key"}, " ", ubound(d), " ", d[0], "\n"
' expect: first first 1 Key
option compare ovcasesensitive
print d{"KEY"}, " ", ubound(d), "\n"
' expect: undef 3
' a variable holding one value keeps it as element 0
v = "old"
v{"k"} = "new"
print v{"k"}, " ", v[0], " ", isdefined(v[1]), " ", v[2], " ", lbound(v), ubound(v), "\n"
' expect: new old 0 k 03
' keys nest, and mix with indices
w{"x"}{"y"} = "xy"
w{"x", "z"} = "xz"
n[2]{"k"} = "n2k"
print w{"x"}{"y"}, " ", w{"x"}{"z"}, " ", w{"x", "y"}, " ", n[2, 0], " ", n[2]{"k"}, "\n"
' expect: xy xz xy k n2k
' keys go in pairs from the lower bound: an indexed array of three elements gets its new key at 3
ia[0] = 1
ia[1] = 2
ia[2] = 3
ia{"x"} = "X"
print lbound(ia), ubound(ia), " ", ia[3], " ", ia[4], " ", ia{1}, "\n"
' expect: 04 x X 2
' an array as key stands for its first element
k[0] = 1
q{k} = "one"
print q{1}, " ", ubound(q), "\n"
' expect: one 1
