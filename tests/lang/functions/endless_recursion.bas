' Recursion without end under the default "maxlevel" (no limit) ends with error 98 when the native
' stack reserve is reached, not with a crash.
function f(n)
  f = f(n + 1)
end function
print "start\n"
' expect: start
print f(1)
' expect runtime error &H62 line 4
