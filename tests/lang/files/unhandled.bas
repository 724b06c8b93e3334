' An error of a file command that is not trapped ends the run.
print "before\n"
' expect: before
close 3
' expect runtime error &H17 line 4
print "never\n"
