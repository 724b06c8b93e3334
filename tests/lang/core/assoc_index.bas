' Associative arrays of many keys: lookups agree with a scan of the pairs from the lower bound
' after every kind of change, whoever made it.
for i = 1 to 20
  h{"k" & i} = i
next i
print h{"k1"}, " ", h{"k20"}, " ", h{"k7"}, " ", ubound(h), "\n"
' expect: 1 20 7 39
' a missing key is added at the top, and found afterwards
print h{"new"}, " ", ubound(h), " ", h[40], "\n"
' expect: undef 41 new
h{"new"} = "N"
print h{"new"}, " ", h{"k13"}, "\n"
' expect: N 13
' a key slot written by index: the old key is gone, the new one found where it stands
h[0] = "first"
print h{"first"}, " ", h{"k1"}, " ", ubound(h), "\n"
' expect: 1 undef 43
' a key written to equal a later key: the first pair with that key wins
h[2] = "k3"
print h{"k3"}, " ", h[5], " ", ubound(h), "\n"
' expect: 2 3 43
' a key slot written with what a keyed read of the same array gives
h[4] = h{"k20"} & "x"
print h{"20x"}, " ", ubound(h), "\n"
' expect: 3 43
' keys exchanged with SWAP
swap h[6], h[8]
print h{"k4"}, " ", h{"k5"}, "\n"
' expect: 5 4
' a key changed through a reference to its slot, before and after the lookups
ref r = h[10]
print h{"k6"}, " ", h{"k9"}, "\n"
' expect: 6 9
r = "k9"
print h{"k9"}, " ", h{"k6"}, " ", ubound(h), "\n"
' expect: 6 undef 45
r = "k6"
print h{"k6"}, "\n"
' expect: 6
' a key undefined: the empty key is the undef key
undef h[12]
print h{"k7"}, " ", h{undef}, " ", ubound(h), "\n"
' expect: undef 7 47
' the array grown downwards by an index: pairs now start at the new lower bound
print isdefined(h[-1]), " ", lbound(h), " ", h{"k8"}, " ", ubound(h), "\n"
' expect: 0 -1 undef 49
' the whole array assigned to its first element writes key 0
g = h
g = "k20"
print g{"k20"}, " ", g[1], "\n"
' expect: first 1
' keys of three types and the undef key, many of each
for i = 1 to 10
  t{i} = "long" & i
  t{i + 0.5} = "double" & i
  t{"" & i} = "string" & i
next i
print t{3}, " ", t{3.5}, " ", t{"3"}, " ", t{3.0}, " ", t{6 / 2}, " ", ubound(t), "\n"
' expect: long3 double3 string3 undef long3 61
print t{undef}, " ", ubound(t), " ", t{-0.0 + 0.5 - 0.5}, " ", ubound(t), "\n"
' expect: undef 63 undef 65
' letter case: folded only while option "compare" says so
for i = 1 to 10
  c{"Key" & i} = i
next i
print c{"KEY4"}, " ", ubound(c), "\n"
' expect: undef 21
option compare ovcaseinsensitive
print c{"KEY5"}, " ", c{"key4"}, " ", c{"KEY4"}, " ", ubound(c), "\n"
' expect: 5 4 4 21
option compare ovcasesensitive
print c{"KEY4"}, " ", c{"key5"}, " ", ubound(c), "\n"
' expect: undef undef 23
