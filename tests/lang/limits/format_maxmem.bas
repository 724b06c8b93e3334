' The working buffers of FORMAT, LIKE and JOIN come out of the run's memory limit: a width,
' pattern or list sized by the program fails with error 1 instead of growing the process.
' config: maxmem.conf
on error goto nomem
print len(format("%*d", 200, 1)), "\n"
' expect: 200
print len(format("%*d", 1000000000, 1)), "\n"
print "not reached\n"
nomem:
print "format: ", error(), "\n"
' expect: format: 1
on error goto nomem2
t = string(30000, "a")
print t like string(30000, "*") & "b", "\n"
' expect: 0
print t like string(3000000, "*"), "\n"
print "not reached\n"
nomem2:
print "like: ", error(), "\n"
' expect: like: 1
print len(join(",", string(3000000, "a"), string(3000000, "b"), string(3000000, "c"))), "\n"
' expect: 9000002
print format("%-*s|", 1000000000, "x")
' expect runtime error &H1 line 23
