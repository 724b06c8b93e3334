' A module directory so long that directory, name and extension exceed 1024 characters fails the
' load with 16, although a later directory holds the module; every call fails again.
declare sub add alias "tm_add" lib "ovtestmod"
on error goto h
print add(1, 2), "\n"
on error goto h
print add(1, 2), "\n"
print "end\n"
' expect: error 16
' expect: error 16
' expect: end
end
h:
print "error ", error(), "\n"
resume next
