' SWAP of a referenced number and a long string: the reference stays with its slot, and both
' values can be replaced and released afterwards.
a = 1
b = "x"
for i = 1 to 11
  b = b & b
next i
ref r = a
swap a, b
print len(a), " ", len(r), " ", b, "\n"
' expect: 2048 2048 1
r = 5
a = 6
b = 7
print a, " ", b, " ", r, "\n"
' expect: 6 7 6
' an empty side of a referenced slot
ref q = c
swap c, b
print c, " ", q, " ", isdefined(b), "\n"
' expect: 7 7 0
q = 8
undef c
' the referenced value moves into its reference's slot
print c, " ", q, "\n"
' expect: undef 8
