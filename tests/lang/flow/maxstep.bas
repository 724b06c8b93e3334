' With "maxstep" 3 three commands complete, and the fourth completes before error 99 ends the run.
' config: maxstep3.conf
print "1\n"
print "2\n"
print "3\n"
print "4\n"
print "5\n"
' expect: 1
' expect: 2
' expect: 3
' expect: 4
' expect runtime error &H63 line 6
