' PACK and UNPACK: byte layouts, round trips, short data and spare targets.
x = pack("I2", -1)
print len(x), " ", asc(x), " ", asc(mid(x, 2)), "\n"
' expect: 2 255 255
unpack x by "I2" to v
unpack pack("I8", -1) by "I8" to w
print v, " ", w, "\n"
' expect: 65535 -1
unpack pack("A5", "ab") by "A5" to s
print "[", s, "]\n"
' expect: [ab   ]
y = pack("S1", string(300, "x"))
print len(y), " ", asc(y), "\n"
' expect: 256 255
unpack pack("SZC", "hello", 7) by "SZC" to s, c
print s, " ", c, "\n"
' expect: hello 7
unpack pack("CC", 1, 2) by "CC" to a, b, c, d
print a, " ", b, " ", isundef(c), " ", isundef(d), "\n"
' expect: 1 2 -1 -1
z = pack("I", 4294967296)
for i = 1 to 8
  print asc(mid(z, i, 1)), " "
next i
print "\n"
' expect: 0 0 0 0 1 0 0 0 
unpack pack("R S2 Z3 U1", 2.5, "two", 200) by "R S2 Z3 U1" to r, t, u
print r = 2.5, " ", t, " ", u, "\n"
' expect: -1 two 200
unpack "abc" by "R" to r
print isundef(r), "\n"
' expect: -1
on error goto trap
print cvi("ab")
' expect: error 28
print mki(1)
' expect: error 28
print "done\n"
' expect: done
end
trap:
print "error ", error(), "\n"
on error goto trap
resume next
