' FOR loops: empty ranges, counting down, STEP 0, fractional steps, limits and steps evaluated again
' at every NEXT, the value the variable keeps after the loop.
i = 7
for i = 1 to 0
  print "never\n"
next i
print i, "\n"
' expect: 7
for i = 3 to 1 step -1
  print i, " "
next
print i, "\n"
' expect: 3 2 1 0
for i = 1 to 3 step 0
  print "never\n"
next i
print i, "\n"
' expect: 0
for i = 1 to 2 step 0.5
  print i, " "
next
print i, "\n"
' expect: 1 1.500000e+00 2.000000e+00 2.500000e+00
n = 2
for i = 1 to n
  print i, " "
  n = 4
next
print "\n"
' expect: 1 2 3 4 
s = 1
for i = 1 to 10 step s
  print i, " "
  s = s * 2
next
print "\n"
' expect: 1 3 7 
for i = undef to 3
  print "never\n"
next
print i, "\n"
' expect: 15
for i = "2" to "3.5"
  print i, " "
next
print i, "\n"
' expect: 2 3 4
for a[2] = 1 to 2
next
print lbound(a), ubound(a), a[2], "\n"
' expect: 223
for i = maxint - 1 to maxint
  print i, " "
next
print "\n"
' expect: 9223372036854775806 9223372036854775807 
for i = 1 to 3
  for j = i to 2
    print i, j, " "
  next j
next i
print "\n"
' expect: 11 12 22 
